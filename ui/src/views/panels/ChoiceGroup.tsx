export interface Choice<T extends string> {
  value: T;
  /** Shown as given: callers translate. */
  label: string;
}

export interface ChoiceGroupProps<T extends string> {
  value: T;
  choices: readonly Choice<T>[];
  onChange: (value: T) => void;
  /** The group's accessible name. */
  label: string;
}

/**
 * A row of mutually exclusive choices (a segmented control). Arrow keys move the choice, as
 * in any radio group; only the chosen button is in the Tab order.
 */
export function ChoiceGroup<T extends string>({
  value,
  choices,
  onChange,
  label,
}: ChoiceGroupProps<T>) {
  const move = (event: React.KeyboardEvent, index: number) => {
    const step =
      event.key === 'ArrowRight' || event.key === 'ArrowDown'
        ? 1
        : event.key === 'ArrowLeft' || event.key === 'ArrowUp'
          ? -1
          : 0;
    if (!step) return;
    event.preventDefault();
    const next = choices[(index + step + choices.length) % choices.length];
    onChange(next.value);
    const group = (event.currentTarget as HTMLElement).parentElement;
    group?.querySelector<HTMLElement>(`[data-value="${CSS.escape(next.value)}"]`)?.focus();
  };
  return (
    <div className="segmented" role="radiogroup" aria-label={label}>
      {choices.map((choice, index) => {
        const on = choice.value === value;
        return (
          <button
            key={choice.value}
            type="button"
            role="radio"
            aria-checked={on}
            data-value={choice.value}
            tabIndex={on ? 0 : -1}
            className={on ? 'is-on' : ''}
            onClick={() => onChange(choice.value)}
            onKeyDown={(e) => move(e, index)}
          >
            {choice.label}
          </button>
        );
      })}
    </div>
  );
}
