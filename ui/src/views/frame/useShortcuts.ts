import { useEffect } from 'react';
import { installKeyHandler } from '../../stores/keyHandler';
import { installMenuHandler } from '../../stores/menuHandler';

/** The keyboard shortcuts and the native menu's commands, for as long as the frame is shown. */
export function useShortcuts(): void {
  useEffect(() => {
    const removeKeys = installKeyHandler();
    const removeMenu = installMenuHandler();
    return () => {
      removeKeys();
      removeMenu();
    };
  }, []);
}
