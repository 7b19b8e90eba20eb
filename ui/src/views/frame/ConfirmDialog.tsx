import { dismissValue, useUi, type ConfirmRequest } from '../../stores/ui';
import { DialogFrame } from './DialogFrame';

const keys = new WeakMap<ConfirmRequest, number>();
let serial = 0;
function keyOf(request: ConfirmRequest): number {
  let key = keys.get(request);
  if (key === undefined) keys.set(request, (key = ++serial));
  return key;
}

/** The pending confirmation; a newer one mounts afresh so focus is taken again. */
export function ConfirmDialog() {
  const request = useUi((s) => s.confirm);
  if (!request) return null;
  return <ConfirmBox key={keyOf(request)} request={request} />;
}

function ConfirmBox({ request }: { request: ConfirmRequest }) {
  const dismiss = () => request.resolve(dismissValue(request.buttons));
  return (
    <DialogFrame
      title={request.title}
      width={420}
      onClose={dismiss}
      role="alertdialog"
      className="confirm-dialog"
      footer={request.buttons.map((button) => (
        <button
          key={button.value}
          type="button"
          className={button.kind ? `btn ${button.kind}` : 'btn'}
          onClick={() => request.resolve(button.value)}
        >
          {button.label}
        </button>
      ))}
    >
      {request.message && <p className="confirm-message">{request.message}</p>}
    </DialogFrame>
  );
}
