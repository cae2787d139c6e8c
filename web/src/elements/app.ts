import { html, nothing } from 'lit';
import { customElement } from 'lit/decorators.js';
import { refreshDashboard, saveDraft } from '../state/command-actions';
import { closeCheatsheet, newDraft, openCheatsheet } from '../state/local-actions';
import { store } from '../state/store';
import './agent-session-dashboard';
import { AppElement } from './app-element';
import './app-header';
import './cheatsheet';
import './delete-confirm';
import './information-file-map';
import './profile-editor';
import './profile-list';
import './toast-stack';

const modifierShortcuts = new Map<string, () => void>([
  ['n', newDraft],
  ['s', saveDraft],
  ['r', refreshDashboard],
]);

function isTyping(event: KeyboardEvent): boolean {
  // The event's target is the Carbon element around the field.
  const [origin] = event.composedPath();
  return origin instanceof HTMLInputElement || origin instanceof HTMLTextAreaElement;
}

function shortcutFor(event: KeyboardEvent): (() => void) | undefined {
  if (event.key === 'Escape') return store.state.cheatsheetOpen ? closeCheatsheet : undefined;
  if (event.ctrlKey || event.metaKey) return modifierShortcuts.get(event.key.toLowerCase());
  const isQuestionMark = event.key === '?' || (event.code === 'Slash' && event.shiftKey);
  return isQuestionMark && !isTyping(event) ? openCheatsheet : undefined;
}

@customElement('velto-app')
export class App extends AppElement {
  override connectedCallback(): void {
    super.connectedCallback();
    document.addEventListener('keydown', this.handleShortcut);
  }

  override disconnectedCallback(): void {
    document.removeEventListener('keydown', this.handleShortcut);
    super.disconnectedCallback();
  }

  override render() {
    if (!store.state.started) return nothing;
    return html`
      <div class="app-shell">
        <ts-app-header></ts-app-header>
        <main class="app-workspace">
          <ts-agent-session-dashboard></ts-agent-session-dashboard>
          <ts-information-file-map></ts-information-file-map>
          <ts-profile-list></ts-profile-list>
          <ts-profile-editor></ts-profile-editor>
        </main>
        <ts-delete-confirm></ts-delete-confirm>
        <ts-cheatsheet></ts-cheatsheet>
      </div>
      <ts-toast-stack></ts-toast-stack>
    `;
  }

  private readonly handleShortcut = (event: KeyboardEvent): void => {
    const action = shortcutFor(event);
    if (!action) return;
    event.preventDefault();
    action();
  };
}
