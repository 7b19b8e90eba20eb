import { useRef } from 'react';
import { useStore } from 'zustand';
import type { StoreApi } from 'zustand/vanilla';
import { structuralEqual } from '../logic/equal';

/**
 * Reads a slice that the selector rebuilds on every read (a filtered list, an object of a few
 * fields): while the new value equals the last one structurally, the last one is returned, so
 * the component does not re-render. Plain `useUi(s => s.x)` suffices for a single field.
 */
export function useSlice<S, T>(store: StoreApi<S>, select: (state: S) => T): T {
  const last = useRef<{ value: T } | null>(null);
  return useStore(store, (state) => {
    const next = select(state);
    if (last.current && structuralEqual(last.current.value, next)) return last.current.value;
    last.current = { value: next };
    return next;
  });
}
