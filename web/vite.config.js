import { defineConfig } from 'vite';

/** The chunk of a library's module. The page's own modules stay in the entry chunk. */
function libraryChunk(path) {
  if (!path.includes('/node_modules/')) return undefined;
  if (path.includes('/node_modules/i18next')) return 'i18next';
  if (/\/node_modules\/@?lit/.test(path)) return 'lit';
  return 'carbon';
}

export default defineConfig({
  build: {
    outDir: '../dist',
    emptyOutDir: true,
    target: 'es2022',
    modulePreload: { polyfill: false },
    // Carbon's components carry their stylesheets as text, which is large and compresses well.
    chunkSizeWarningLimit: 1500,
    rollupOptions: { output: { manualChunks: libraryChunk } },
  },
  // settings.json lies above this package, and is all that the development server may read there.
  server: { fs: { allow: ['.', '../settings.json'] } },
});
