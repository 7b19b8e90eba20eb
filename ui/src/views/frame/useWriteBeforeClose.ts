import { useEffect } from 'react';
import { api } from '../../adapter';
import { flushPersisted } from '../../stores/flush';
import { flushEditorChanges } from '../../widgets/editor/sync';

/**
 * Tabs, settings and the sidebar's state are written a moment after they change; when the window
 * closes, what is still waiting is written first, edits a large editor still holds included.
 */
export function useWriteBeforeClose(): void {
  useEffect(
    () =>
      api().onCloseRequest(async () => {
        flushEditorChanges();
        await flushPersisted();
      }),
    [],
  );
}
