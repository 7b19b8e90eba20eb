import { statusTone, type StatusTone } from '../../logic/format';

/** The status code and text, coloured by what the status means. */
export function StatusPill({
  status,
  text,
  tone,
}: {
  status?: number;
  text: string;
  tone?: StatusTone;
}) {
  const label = status ? `${status} ${text}`.trim() : text;
  return (
    <span className={`status-pill tone-${tone ?? statusTone(status)}`} title={text}>
      {label}
    </span>
  );
}
