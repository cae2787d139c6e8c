import type { Command, Commands } from '../model/commands';
import { invokePreviewCommand } from '../preview/backend';

/** What the application's shell puts on the window before the page's script runs. */
interface Shell {
  /** Rejects with the command's sentence as a plain string. */
  invoke(command: string, args: object): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Promise<void>;
}

declare global {
  interface Window {
    veltoShell?: Shell;
  }
}

export function hasNativeBridge(): boolean {
  return typeof window !== 'undefined' && window.veltoShell !== undefined;
}

function invokeNative(command: Command, args: object): Promise<unknown> {
  return window.veltoShell!.invoke(command, args);
}

export function listenNative(event: string, handler: (payload: unknown) => void): Promise<void> {
  return window.veltoShell!.listen(event, handler);
}

/** Sends a command to the native side or, in an ordinary browser, to the preview backend. */
export function invokeCommand<C extends Command>(
  command: C,
  ...[args]: Parameters<Commands[C]>
): Promise<ReturnType<Commands[C]>> {
  const invoke = hasNativeBridge() ? invokeNative : invokePreviewCommand;
  return invoke(command, args ?? {}) as Promise<ReturnType<Commands[C]>>;
}

/** The sentence of a rejected call. The shell rejects with a string, the preview backend with an error. */
export function failureSentence(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}
