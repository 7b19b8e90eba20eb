import { Circle, type LucideIcon, type LucideProps } from 'lucide-react';
import { forwardRef } from 'react';
import { methodBadge } from '../../logic/format';

const marks = new Map<string, LucideIcon>();

/** A filled dot in the method's colour, as a menu icon. */
export function methodMark(method: string): LucideIcon {
  const tone = methodBadge(method).tone;
  let mark = marks.get(tone);
  if (!mark) {
    mark = forwardRef<SVGSVGElement, LucideProps>((props, ref) => (
      <Circle
        ref={ref}
        {...props}
        size={9}
        className={`method-mark method-${tone}`}
        fill="currentColor"
        strokeWidth={0}
      />
    )) as LucideIcon;
    marks.set(tone, mark);
  }
  return mark;
}
