import { t } from '../../i18n';
import { settingsStore, useSettings } from '../../stores/settings';
import { Splitter } from '../frame/Splitter';
import { ResponseView } from '../response/ResponseView';
import { RequestPanels } from './RequestPanels';

const MIN_RATIO = 0.15;
const MAX_RATIO = 0.85;
const DEFAULT_RATIO = 0.46;

export const clampRatio = (r: number) => Math.min(MAX_RATIO, Math.max(MIN_RATIO, r));

/** Request panels and the response, stacked or side by side, split by a draggable bar. */
export function RequestSplit({ tabId }: { tabId: string }) {
  const layout = useSettings((s) => s.layout);
  const ratio = useSettings((s) => s.splitRatio);
  const side = layout === 'side';
  const share = `${(clampRatio(ratio) * 100).toFixed(2)}%`;
  return (
    <div className={`request-split ${side ? 'is-side' : 'is-stack'}`}>
      <section className="request-pane" style={{ flexBasis: share }}>
        <RequestPanels tabId={tabId} />
      </section>
      <Splitter
        orientation={side ? 'vertical' : 'horizontal'}
        label={t('Resize the request and the response')}
        value={Math.round(clampRatio(ratio) * 100)}
        min={15}
        max={85}
        onDrag={(position, size) => {
          if (size > 0)
            settingsStore.getState().update({ splitRatio: clampRatio(position / size) });
        }}
        onStep={(delta) => {
          const box = document.querySelector('.request-split');
          const size = box ? (side ? box.clientWidth : box.clientHeight) : 0;
          if (size > 0) {
            const current = settingsStore.getState().splitRatio;
            settingsStore.getState().update({ splitRatio: clampRatio(current + delta / size) });
          }
        }}
        onDoubleClick={() => settingsStore.getState().update({ splitRatio: DEFAULT_RATIO })}
      />
      <section className="response-pane">
        <ResponseView tabId={tabId} />
      </section>
    </div>
  );
}
