import { SearchPalette } from '../palette/SearchPalette';
import { ImportDialog } from '../panels/ImportDialog';
import { SettingsDialog } from '../panels/SettingsDialog';
import { CookieManager } from '../panels/CookieManager';
import { SaveRequestDialog } from '../request/SaveRequestDialog';
import { DefineVariablesDialog } from '../environments/DefineVariablesDialog';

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
    </>
  );
}
