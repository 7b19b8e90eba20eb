import { methodBadge, shortMethod } from '../../logic/format';

/** The short, coloured method of a request in lists. */
export function MethodBadge({ method }: { method: string | null | undefined }) {
  const { text, tone } = methodBadge(method);
  return (
    <span className={`method-badge method-${tone}`} title={text}>
      {shortMethod(text)}
    </span>
  );
}
