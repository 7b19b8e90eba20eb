import type { Highlighting } from '../../logic/responseBody';

/** The body's text, read-only. */
export function BodyText({
  text,
  highlighting,
  wrap,
}: {
  text: string;
  highlighting: Highlighting;
  wrap: boolean;
}) {
  return (
    <pre className={`resp-text mono${wrap ? ' is-wrapped' : ''}`} data-highlighting={highlighting}>
      {text}
    </pre>
  );
}
