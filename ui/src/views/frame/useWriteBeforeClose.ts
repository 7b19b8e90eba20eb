import { useEffect } from 'react';
import { api } from '../../adapter';
import { flushPendingWrites, flushPersisted, writePendingOnLeave } from '../../stores/flush';
import { flushEditorChanges } from '../../widgets/editor/sync';

/**
 * Tabs, settings and the sidebar's state are written a moment after they change; when the window
 * closes, what is still waiting is written first, edits a large editor still holds included.
 * A browser tab closes without asking: what waits is written when the page is hidden, and what
 * is still unwritten as it goes is handed to the browser to send after it.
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
  useEffect(() => {
    const onHidden = () => {
      if (document.visibilityState !== 'hidden') return;
      flushEditorChanges();
      void flushPendingWrites();
    };
    const onLeave = () => {
      flushEditorChanges();
      writePendingOnLeave();
    };
    document.addEventListener('visibilitychange', onHidden);
    window.addEventListener('pagehide', onLeave);
    return () => {
      document.removeEventListener('visibilitychange', onHidden);
      window.removeEventListener('pagehide', onLeave);
    };
  }, []);
}
