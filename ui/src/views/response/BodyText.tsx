import { useEffect, useRef, type CSSProperties } from 'react';
import {
  expectedLineDigits,
  type BodyText as Body,
  type Highlighting,
} from '../../logic/responseBody';
import { t } from '../../i18n';
import { CodeEditor } from '../../widgets/CodeEditor';

/**
 * The body's text in a read-only editor; plain text is neither highlighted nor foldable. A body
 * still arriving (`growing`) gets its new lines added at the end, and so does its whole text
 * when it has arrived, as long as the same body (`source`) is shown. While it arrives, its
 * line-number gutter is as wide as the lines expected of its `bodySize`.
 */
export function BodyText({
  text,
  source,
  growing,
  bodySize,
  highlighting,
  wrap,
}: {
  text: Body;
  source: string;
  growing: boolean;
  bodySize: number;
  highlighting: Highlighting;
  wrap: boolean;
}) {
  // What the editor shows now: the body drawn last.
  const shown = useRef<{ source: string; growing: boolean } | null>(null);
  const extendsShown = shown.current?.growing === true && shown.current.source === source;
  useEffect(() => {
    shown.current = { source, growing };
  });
  // Reckoned once, from the first part of the body that arrives.
  const digits = useRef<{ source: string; digits: number } | null>(null);
  if (growing && digits.current?.source !== source)
    digits.current = { source, digits: expectedLineDigits(text, bodySize) };
  const gutterDigits = growing ? digits.current?.digits : undefined;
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
      style={gutterDigits ? ({ '--line-digits': gutterDigits } as CSSProperties) : undefined}
    />
  );
}
