import { useMemo } from 'react';
import type { Scope } from '../../logic/scope';
import { scopeAt } from '../../stores/tabActions';
import { useWorkspace } from '../../stores/workspace';

/** The variable scope at a collection, recomputed when any of its layers changes. */
export function useScope(collectionId: string | null): Scope {
  const collection = useWorkspace((s) => (collectionId ? s.collections[collectionId] : null));
  const environments = useWorkspace((s) => s.environments);
  const activeEnvId = useWorkspace((s) => s.activeEnvId);
  const globals = useWorkspace((s) => s.globals);
  return useMemo(
    () => scopeAt(collectionId),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [collectionId, collection, environments, activeEnvId, globals],
  );
}
