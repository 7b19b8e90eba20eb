import { createContext, useContext } from 'react';

/**
 * The "Define…" action of variable tooltips. The view that knows which collection a text
 * belongs to provides it once; every editor inside picks it up.
 */
export const DefineVariableContext = createContext<((name: string) => void) | null>(null);

export function useDefineVariable(): ((name: string) => void) | null {
  return useContext(DefineVariableContext);
}
