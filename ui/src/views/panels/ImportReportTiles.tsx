import { t } from '../../i18n';
import type { ReportTiles } from '../../logic/importReport';

/** The four counts at the head of a report. */
export function ImportReportTiles({ tiles }: { tiles: ReportTiles }) {
  const items: [number, string][] = [
    [tiles.collections, t('collection|collections', { count: tiles.collections })],
    [tiles.requests, t('request|requests', { count: tiles.requests })],
    [tiles.folders, t('folder|folders', { count: tiles.folders })],
    [tiles.environments, t('environment|environments', { count: tiles.environments })],
  ];
  return (
    <div className="import-tiles">
      {items.map(([count, label]) => (
        <div key={label} className={count > 0 ? 'import-tile' : 'import-tile empty'}>
          <div className="import-tile-count">{count}</div>
          <div className="import-tile-label">{label}</div>
        </div>
      ))}
    </div>
  );
}
