import { t } from '../../i18n';

/** Every header as it came, duplicates included. */
export function HeadersPanel({ headers }: { headers: [string, string][] }) {
  return (
    <div className="resp-scroll">
      <table className="resp-table">
        <thead>
          <tr>
            <th>{t('Name')}</th>
            <th>{t('Value')}</th>
          </tr>
        </thead>
        <tbody>
          {headers.map(([name, value], i) => (
            <tr key={i}>
              <td className="mono resp-header-name">{name}</td>
              <td className="mono resp-header-value">{value}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
