import { SearchPalette } from '../palette/SearchPalette';
import { ImportDialog } from '../panels/ImportDialog';
import { SettingsDialog } from '../panels/SettingsDialog';
import { CookieManager } from '../panels/CookieManager';
import { SaveRequestDialog } from '../request/SaveRequestDialog';
import { DefineVariablesDialog } from '../environments/DefineVariablesDialog';
import { ConfirmDialog } from './ConfirmDialog';
import { PromptDialog } from './PromptDialog';
import { ContextMenu } from './ContextMenu';
import { Toasts } from './Toasts';
import { DropOverlay } from './DropOverlay';

/**
 * Everything drawn above the frame, in stacking order: later ones cover earlier ones. Each
 * renders nothing while its store field is unset.
 */
export function Overlays() {
  return (
    <>
      <SearchPalette />
      <ImportDialog />
      <SettingsDialog />
      <CookieManager />
      <SaveRequestDialog />
      <DefineVariablesDialog />
      <ConfirmDialog />
      <PromptDialog />
      <ContextMenu />
      <Toasts />
      <DropOverlay />
    </>
  );
}
