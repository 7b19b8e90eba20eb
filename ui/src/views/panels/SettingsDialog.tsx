import { useUi, uiStore } from '../../stores/ui';
import { DialogFrame } from '../frame/DialogFrame';
import { t } from '../../i18n';
import { SettingsAppearance } from './SettingsAppearance';
import { SettingsRequests } from './SettingsRequests';
import { SettingsUpdates } from './SettingsUpdates';
import { ShortcutList } from './ShortcutList';
import { SettingsAbout } from './SettingsAbout';
import './panels.css';

const close = () => uiStore.getState().set({ settingsOpen: false });

/** Every setting of the program; each control writes its setting at once. */
export function SettingsDialog() {
  const open = useUi((s) => s.settingsOpen);
  if (!open) return null;
  return (
    <DialogFrame title={t('Settings')} width={660} onClose={close} className="settings-dialog">
      {/* Focus lands on the dialog itself rather than on its first switch. */}
      <div className="settings-body" tabIndex={-1} data-autofocus="">
        <SettingsAppearance />
        <SettingsRequests />
        <SettingsUpdates />
        <section className="settings-section" aria-labelledby="settings-keyboard">
          <h3 className="settings-section-title" id="settings-keyboard">
            {t('Keyboard')}
          </h3>
          <ShortcutList />
        </section>
        <SettingsAbout />
      </div>
    </DialogFrame>
  );
}
