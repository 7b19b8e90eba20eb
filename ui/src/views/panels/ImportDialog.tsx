import { useEffect } from 'react';
import { t } from '../../i18n';
import { useUi, uiStore } from '../../stores/ui';
import { importStore, useImport } from '../../stores/importRun';
import { DialogFrame } from '../frame/DialogFrame';
import { ImportChoose } from './ImportChoose';
import { ImportRunning } from './ImportRunning';
import { ImportFailed } from './ImportFailed';
import { ImportReportView } from './ImportReportView';
import './import.css';

/**
 * The import dialog: choose, running, error and done. Paths handed over by a drop on the window
 * (or the menu) start a run as soon as the dialog shows them; while a run goes on the dialog
 * cannot be closed.
 */
export function ImportDialog() {
  const open = useUi((s) => s.importOpen);
  if (!open) return null;
  return <ImportDialogBox />;
}

function ImportDialogBox() {
  const paths = useUi((s) => s.importPaths);
  const phase = useImport((s) => s.phase);
  const running = phase === 'running';

  // Paths dropped while a run goes on wait for its end, then start a run of their own.
  useEffect(() => {
    if (!paths || paths.length === 0 || running) return;
    uiStore.getState().set({ importPaths: null });
    void importStore.getState().runPaths(paths);
  }, [paths, running]);

  const close = () => importStore.getState().close();
  const footer =
    phase === 'done' ? (
      <>
        <button type="button" className="btn" onClick={() => importStore.getState().again()}>
          {t('Import more')}
        </button>
        <button type="button" className="btn primary" onClick={close} data-autofocus>
          {t('Done')}
        </button>
      </>
    ) : undefined;

  return (
    <DialogFrame
      title={t('Import from Postman')}
      width={640}
      onClose={close}
      dismissable={!running}
      hideClose={running}
      className="import-dialog"
      footer={footer}
    >
      {phase === 'choose' && <ImportChoose />}
      {phase === 'running' && <ImportRunning />}
      {phase === 'error' && <ImportFailed />}
      {phase === 'done' && <ImportReportView />}
    </DialogFrame>
  );
}
