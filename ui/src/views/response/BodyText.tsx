import { useEffect, useRef } from 'react';
import type { BodyText as Body, Highlighting } from '../../logic/responseBody';
import { t } from '../../i18n';
import { CodeEditor } from '../../widgets/CodeEditor';

/**
 * The body's text in a read-only editor; plain text is neither highlighted nor foldable. A body
 * still arriving (`growing`) gets its new lines added at the end, and so does its whole text
 * when it has arrived, as long as the same body (`source`) is shown.
 */
export function BodyText({
  text,
  source,
  growing,
  highlighting,
  wrap,
}: {
  text: Body;
  source: string;
  growing: boolean;
  highlighting: Highlighting;
  wrap: boolean;
}) {
  // What the editor shows now: the body drawn last.
  const shown = useRef<{ source: string; growing: boolean } | null>(null);
  const extendsShown = shown.current?.growing === true && shown.current.source === source;
  useEffect(() => {
    shown.current = { source, growing };
  });
  const plain = highlighting === 'plain';
  return (
    <CodeEditor
      className="resp-text"
      value={text}
      extendsShown={extendsShown}
      language={plain ? null : highlighting}
      readOnly
      wrap={wrap}
      fold={!plain}
      label={t('Response')}
      mountLater={growing}
    />
  );
}
