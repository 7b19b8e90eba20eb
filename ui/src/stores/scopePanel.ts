import { createStore } from 'zustand/vanilla';
import { useStore } from 'zustand';

// Whether the "Variables in scope" pop-over is open and shows secrets. Kept out of the views so
// that a language change, which renders every view afresh, leaves the pop-over as it was.

export interface ScopePanelState {
  open: boolean;
  reveal: boolean;
}

export const scopePanelStore = createStore<ScopePanelState>()(() => ({
  open: false,
  reveal: false,
}));

export function useScopePanel<T>(select: (state: ScopePanelState) => T): T {
  return useStore(scopePanelStore, select);
}

export function setScopePanelOpen(open: boolean): void {
  // Secrets are hidden again each time the pop-over opens.
  scopePanelStore.setState(open ? { open, reveal: false } : { open });
}

export function setScopeReveal(reveal: boolean): void {
  scopePanelStore.setState({ reveal });
}
