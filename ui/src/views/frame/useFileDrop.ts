import { useEffect } from 'react';
import { api } from '../../adapter';
import { uiStore } from '../../stores/ui';

/**
 * Follows file drags over the window: the overlay shows while paths hover, a drop with paths
 * opens the import dialog on them. A drop without paths (a browser cannot name dropped files)
 * is ignored, and the browser never navigates to a dropped file.
 */
export function useFileDrop() {
  useEffect(() => {
    const stop = api().onFileDrop((event) => {
      const ui = uiStore.getState();
      if (event.type === 'over') {
        if (event.paths.length > 0 && !ui.dropActive) ui.set({ dropActive: true });
      } else if (event.type === 'drop') {
        ui.set(
          event.paths.length > 0
            ? { dropActive: false, importOpen: true, importPaths: event.paths }
            : { dropActive: false },
        );
      } else if (ui.dropActive) {
        ui.set({ dropActive: false });
      }
    });
    const keepFile = (event: DragEvent) => {
      if (event.dataTransfer?.types.includes('Files')) event.preventDefault();
    };
    window.addEventListener('dragover', keepFile);
    window.addEventListener('drop', keepFile);
    return () => {
      stop();
      window.removeEventListener('dragover', keepFile);
      window.removeEventListener('drop', keepFile);
    };
  }, []);
}
