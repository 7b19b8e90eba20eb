import { t } from '../../i18n';

/** A description in a plain text area. */
export function DocsPanel({
  value,
  onChange,
  placeholder = 'Describe what this request does.',
}: {
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
}) {
  return (
    <div className="panel-fill">
      <textarea
        className="docs-area"
        aria-label={t('Description')}
        placeholder={t(placeholder)}
        value={value}
        onChange={(e) => onChange(e.target.value)}
      />
    </div>
  );
}
