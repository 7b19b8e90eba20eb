import { useMemo } from 'react';
import type { Prepared } from '../../logic/prepare';
import { useCookies } from '../../stores/cookies';
import { useSettings } from '../../stores/settings';
import { prepareTab } from '../../stores/tabActions';
import type { RequestTab } from '../../stores/tabs';
import { useWorkspace } from '../../stores/workspace';

/**
 * The tab's outgoing request as it would be sent now; recomputed when the draft, its location,
 * the variables in scope, the tree's auth, the transfer settings or the cookie jar change.
 */
export function usePrepared(
  tab: Pick<RequestTab, 'draft' | 'collectionId' | 'parentId'> | undefined,
): Prepared | null {
  const items = useWorkspace((s) => s.items);
  const collections = useWorkspace((s) => s.collections);
  const environments = useWorkspace((s) => s.environments);
  const activeEnvId = useWorkspace((s) => s.activeEnvId);
  const globals = useWorkspace((s) => s.globals);
  const followRedirects = useSettings((s) => s.followRedirects);
  const verifyTls = useSettings((s) => s.verifyTls);
  const timeoutMs = useSettings((s) => s.timeoutMs);
  const httpVersion = useSettings((s) => s.httpVersion);
  const cookies = useSettings((s) => s.cookies);
  const userAgent = useSettings((s) => s.userAgent);
  const jar = useCookies((s) => s.cookies);
  const draft = tab?.draft;
  const collectionId = tab?.collectionId ?? null;
  const parentId = tab?.parentId ?? null;
  return useMemo(
    () => (draft ? prepareTab({ draft, collectionId, parentId }) : null),
    // Everything prepareTab reads from the stores is listed so a change there recomputes.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [
      draft,
      collectionId,
      parentId,
      items,
      collections,
      environments,
      activeEnvId,
      globals,
      followRedirects,
      verifyTls,
      timeoutMs,
      httpVersion,
      cookies,
      userAgent,
      jar,
    ],
  );
}
