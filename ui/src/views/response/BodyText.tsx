import type { BodyText as Body, Highlighting } from '../../logic/responseBody';
import { t } from '../../i18n';
import { CodeEditor } from '../../widgets/CodeEditor';

/** The body's text in a read-only editor; plain text is neither highlighted nor foldable. */
export function BodyText({
  text,
  highlighting,
  wrap,
}: {
  text: Body;
  highlighting: Highlighting;
  wrap: boolean;
}) {
  const plain = highlighting === 'plain';
  return (
    <CodeEditor
      className="resp-text"
      value={text}
      language={plain ? null : highlighting}
      readOnly
      wrap={wrap}
      fold={!plain}
      label={t('Response')}
    />
  );
}
