import { Copy, Download, FileQuestion, WrapText } from 'lucide-react';
import { api } from '../../adapter';
import { t } from '../../i18n';
import { errorText, formatSize } from '../../logic/format';
import {
  bodyKey,
  bodyString,
  extensionFor,
  HIGHLIGHT_LIMIT,
  highlightingFor,
  TEXT_LIMIT,
} from '../../logic/responseBody';
import type { ResponseMeta } from '../../logic/types';
import { settingsStore, useSettings } from '../../stores/settings';
import { toast } from '../../stores/ui';
import { copyText } from '../../stores/clipboard';
import { BodyText } from './BodyText';
import { useResponseBody } from './useResponseBody';

/** Saves the whole body through the save dialog, proposing a name by its kind. */
async function saveBody(meta: ResponseMeta) {
  try {
    const path = await api().pickSavePath({
      title: t('Save the response'),
      defaultPath: `response.${extensionFor(meta.bodyKind, meta.contentType)}`,
      filters: [],
    });
    if (!path) return;
    await api().saveResponseBody(meta.execId, meta.historyId, path);
    toast(t('Response saved'), 'success');
  } catch (error) {
    toast(t('Cannot save: {error}', { error: errorText(error) }), 'error');
  }
}

/** The body of a response: a toolbar over the text, picture or binary notice. */
export function BodyPanel({
  meta,
  pretty,
  onPretty,
}: {
  meta: ResponseMeta;
  pretty: boolean;
  onPretty(pretty: boolean): void;
}) {
  const isJson = meta.bodyKind === 'json';
  const wantPretty = isJson && pretty;
  const body = useResponseBody(meta, wantPretty);
  const wrap = useSettings((s) => s.wrapResponse);
  const textual =
    meta.bodyKind !== 'image' && meta.bodyKind !== 'binary' && meta.bodyKind !== 'empty';
  // Copying waits for the whole text: a body still arriving would be copied in part.
  const text =
    body.status === 'loaded' && body.body.kind === 'text' && !body.body.growing ? body.body : null;

  return (
    <div className="resp-body">
      <div className="resp-toolbar">
        {isJson ? (
          <div className="segmented" role="radiogroup">
            {[true, false].map((value) => (
              <button
                key={String(value)}
                type="button"
                role="radio"
                aria-checked={pretty === value}
                className={pretty === value ? 'is-on' : ''}
                onClick={() => onPretty(value)}
              >
                {value ? t('Pretty') : t('Raw')}
              </button>
            ))}
          </div>
        ) : (
          <span className="resp-type mono">{meta.contentType || meta.bodyKind}</span>
        )}
        <span className="resp-bar-fill" />
        {textual && (
          <>
            <button
              type="button"
              className={`icon-button${wrap ? ' is-on' : ''}`}
              title={t('Wrap long lines')}
              aria-label={t('Wrap long lines')}
              aria-pressed={wrap}
              onClick={() => settingsStore.getState().update({ wrapResponse: !wrap })}
            >
              <WrapText size={15} />
            </button>
            <button
              type="button"
              className="icon-button"
              title={t('Copy the body')}
              aria-label={t('Copy the body')}
              disabled={!text}
              onClick={async () => {
                if (text && (await copyText(bodyString(text.text))))
                  toast(t('Body copied'), 'success');
              }}
            >
              <Copy size={15} />
            </button>
          </>
        )}
        <button
          type="button"
          className="icon-button"
          title={t('Save the body to a file')}
          aria-label={t('Save the body to a file')}
          onClick={() => void saveBody(meta)}
        >
          <Download size={15} />
        </button>
      </div>
      <BodyDisplay meta={meta} state={body} source={bodyKey(meta.execId, wantPretty)} wrap={wrap} />
    </div>
  );
}

function BodyDisplay({
  meta,
  state,
  source,
  wrap,
}: {
  meta: ResponseMeta;
  state: ReturnType<typeof useResponseBody>;
  source: string;
  wrap: boolean;
}) {
  if (state.status === 'loading') return <div className="resp-placeholder" />;
  if (state.status === 'failed') {
    return (
      <div className="resp-message">
        {state.error.includes('Not found')
          ? t('The body is not available: it was not kept in history (only bodies up to 2 MB are).')
          : t('The body is not available: {error}', { error: state.error })}
      </div>
    );
  }
  if (meta.bodyKind === 'empty') {
    return <div className="resp-message">{t('The response has no body.')}</div>;
  }
  const body = state.body;
  if (body.kind === 'image') {
    return (
      <div className="resp-image">
        <img src={body.url} alt={t('Response')} />
        <div className="resp-image-facts">
          {meta.contentType} · {formatSize(meta.bodySize)}
        </div>
      </div>
    );
  }
  if (body.kind === 'binary') {
    return (
      <div className="resp-message resp-binary">
        <FileQuestion size={28} aria-hidden="true" />
        <span>
          {t('Binary data, {size} ({type}). Use the download button to save it.', {
            size: formatSize(meta.bodySize),
            type: meta.contentType || t('unknown type'),
          })}
        </span>
      </div>
    );
  }
  // A body shown while it still arrives is one sure to pass the highlighting limit.
  const growing = body.growing === true;
  const large = growing || body.text.length > HIGHLIGHT_LIMIT;
  const highlighting = growing
    ? 'plain'
    : highlightingFor(body.text, meta.bodyKind, meta.contentType);
  return (
    <>
      {body.truncated ? (
        <div className="resp-banner">
          {t('Showing the first {shown} of {size}. Save the body to see all of it.', {
            shown: formatSize(TEXT_LIMIT),
            size: formatSize(meta.bodySize),
          })}
        </div>
      ) : (
        large && (
          <div className="resp-banner">
            {t('Large response ({size}): syntax highlighting is off to keep things fast.', {
              size: formatSize(meta.bodySize),
            })}
          </div>
        )
      )}
      <BodyText
        text={body.text}
        source={source}
        growing={growing}
        bodySize={meta.bodySize}
        highlighting={highlighting}
        wrap={wrap}
      />
    </>
  );
}
