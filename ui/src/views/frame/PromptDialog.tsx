import { useId, useState } from 'react';
import { t } from '../../i18n';
import { useUi, type PromptRequest } from '../../stores/ui';
import { DialogFrame } from './DialogFrame';

const keys = new WeakMap<PromptRequest, number>();
let serial = 0;
function keyOf(request: PromptRequest): number {
  let key = keys.get(request);
  if (key === undefined) keys.set(request, (key = ++serial));
  return key;
}

/** The pending prompt for a single line of text. */
export function PromptDialog() {
  const request = useUi((s) => s.prompt);
  if (!request) return null;
  return <PromptBox key={keyOf(request)} request={request} />;
}

function PromptBox({ request }: { request: PromptRequest }) {
  const [value, setValue] = useState(request.value);
  const fieldId = useId();
  const empty = value.trim() === '';
  const submit = () => {
    if (!empty) request.resolve(value);
  };
  return (
    <DialogFrame
      title={request.title}
      width={420}
      onClose={() => request.resolve(null)}
      className="prompt-dialog"
      footer={
        <>
          <button type="button" className="btn" onClick={() => request.resolve(null)}>
            {t('Cancel')}
          </button>
          <button type="button" className="btn primary" disabled={empty} onClick={submit}>
            {request.okLabel ?? t('OK')}
          </button>
        </>
      }
    >
      <form
        className="field"
        onSubmit={(event) => {
          event.preventDefault();
          submit();
        }}
      >
        {request.label && (
          <label className="field-label" htmlFor={fieldId}>
            {request.label}
          </label>
        )}
        <input
          id={fieldId}
          className="input"
          value={value}
          placeholder={request.placeholder}
          aria-label={request.label ? undefined : request.title}
          spellCheck={false}
          autoComplete="off"
          data-autofocus
          onFocus={(event) => event.currentTarget.select()}
          onChange={(event) => setValue(event.target.value)}
        />
      </form>
    </DialogFrame>
  );
}
