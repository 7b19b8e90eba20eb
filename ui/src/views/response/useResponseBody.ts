import { useEffect, useState } from 'react';
import type { Text } from '@codemirror/state';
import { api } from '../../adapter';
import {
  bodyKey,
  decodeBody,
  decodeBodyInSlices,
  decodeChunksInSlices,
  imageMediaType,
  SLICED_DECODE_BYTES,
  surelyPlain,
  TEXT_LIMIT,
  TOP_BYTES,
  type LoadedBody,
} from '../../logic/responseBody';
import { errorText } from '../../logic/format';
import { nextTask } from '../../logic/nextTask';
import type { ResponseMeta } from '../../logic/types';
import { bodyCache } from './bodyCache';

export type BodyState =
  | { status: 'loading' }
  | { status: 'failed'; error: string }
  | { status: 'loaded'; body: LoadedBody };

function toBytes(result: ArrayBuffer | Uint8Array): Uint8Array {
  return result instanceof Uint8Array ? result : new Uint8Array(result);
}

/** How often a body still being decoded gets its new lines on screen. */
const SHOW_EVERY_MS = 200;

/**
 * Hands the lines of a large body decoded so far to `show` now and then: the lines added show
 * only in the scroll bar until the user scrolls to them, so the editor takes them every so often
 * rather than after every slice.
 */
function showingNowAndThen(
  show: ((body: LoadedBody) => void) | null,
): (soFar: { text: Text; truncated: boolean }) => Promise<void> {
  let shownAt = -Infinity;
  return (soFar) => {
    const now = performance.now();
    if (show && now - shownAt >= SHOW_EVERY_MS) {
      shownAt = now;
      show({ kind: 'text', ...soFar, growing: true });
    }
    return nextTask();
  };
}

/**
 * The body the bytes hold. A large body sure to be shown plain is handed to `early` from its
 * first slice on, growing at its end, so its top is on screen long before the rest is decoded.
 */
async function fromBytes(
  meta: ResponseMeta,
  bytes: Uint8Array,
  early: (body: LoadedBody) => void,
): Promise<LoadedBody> {
  if (meta.bodyKind === 'image') {
    const blob = new Blob([bytes as BlobPart], { type: imageMediaType(meta.contentType) });
    return { kind: 'image', url: URL.createObjectURL(blob) };
  }
  if (meta.bodyKind === 'binary') return { kind: 'binary' };
  if (bytes.length > SLICED_DECODE_BYTES) {
    const show = surelyPlain(bytes.length) ? early : null;
    const decoded = await decodeBodyInSlices(
      bytes,
      meta.charset,
      meta.bodySize,
      showingNowAndThen(show),
    );
    return { kind: 'text', ...decoded };
  }
  return { kind: 'text', ...decodeBody(bytes, meta.charset, meta.bodySize) };
}

/**
 * Whether the body is read while it crosses: a text body large enough to be decoded in slices
 * (its pretty form only grows). Its bytes are then never held whole, nor copied into one buffer.
 */
function readsWhileArriving(meta: ResponseMeta): boolean {
  return textual(meta) && meta.bodySize > SLICED_DECODE_BYTES;
}

/**
 * The chunks, each handed on in a task of its own: the browser's reading of a chunk is the task
 * it comes in, and decoding it there as well would make that task long.
 */
async function* eachInATaskOfItsOwn(chunks: AsyncIterable<Uint8Array>) {
  for await (const chunk of chunks) {
    await nextTask();
    yield chunk;
  }
}

/** A large text body, decoded in slices while its chunks arrive. */
async function whileArriving(
  meta: ResponseMeta,
  pretty: boolean,
  early: (body: LoadedBody) => void,
): Promise<LoadedBody> {
  const decoded = await decodeChunksInSlices(
    eachInATaskOfItsOwn(
      api().responseBodyChunks(meta.execId, meta.historyId, pretty, TEXT_LIMIT + 1),
    ),
    meta.charset,
    meta.bodySize,
    showingNowAndThen(surelyPlain(meta.bodySize) ? early : null),
  );
  return { kind: 'text', ...decoded };
}

function textual(meta: ResponseMeta): boolean {
  return meta.bodyKind !== 'image' && meta.bodyKind !== 'binary' && meta.bodyKind !== 'empty';
}

/** Whether the top of the body is shown on its own first: a text body sure to be shown plain. */
function readsTopFirst(meta: ResponseMeta): boolean {
  return textual(meta) && surelyPlain(meta.bodySize);
}

/**
 * The top of a large body, shown as the start of its text. It may end inside a line or
 * before a line break's second half; what follows is added after it all the same.
 */
function topOf(meta: ResponseMeta, bytes: Uint8Array): LoadedBody {
  const { text } = decodeBody(bytes, meta.charset, meta.bodySize, TOP_BYTES);
  return { kind: 'text', text, truncated: meta.bodySize > TEXT_LIMIT, growing: true };
}

/**
 * The body of a finished response, from the cache or the back end. One byte past the text limit
 * is asked for, so that a pretty form longer than the limit is still seen as cut.
 */
export function useResponseBody(meta: ResponseMeta, pretty: boolean): BodyState {
  const key = bodyKey(meta.execId, pretty);
  const [state, setState] = useState<{ key: string; value: BodyState }>(() => ({
    key,
    value: initial(meta, key),
  }));

  useEffect(() => {
    const cached = initial(meta, key);
    setState({ key, value: cached });
    if (cached.status !== 'loading') return;
    let current = true;
    const show = (body: LoadedBody) => {
      if (current) setState({ key, value: { status: 'loaded', body } });
    };
    // Set once the body's own lines show: its top, answered late, must not replace them.
    let arrived = false;
    if (readsTopFirst(meta)) {
      api()
        .responseBody(meta.execId, meta.historyId, pretty, TOP_BYTES)
        .then((result) => {
          if (!arrived) show(topOf(meta, toBytes(result)));
        })
        .catch(() => {
          // The whole body's answer reports whatever went wrong.
        });
    }
    const early = (body: LoadedBody) => {
      arrived = true;
      show(body);
    };
    (readsWhileArriving(meta)
      ? whileArriving(meta, pretty, early)
      : api()
          .responseBody(meta.execId, meta.historyId, pretty, TEXT_LIMIT + 1)
          .then((result) => fromBytes(meta, toBytes(result), early))
    )
      .then((body) => {
        arrived = true;
        bodyCache.set(key, body);
        // A late answer still fills the cache for the next time this body is shown.
        show(body);
      })
      .catch((error: unknown) => {
        if (current) setState({ key, value: { status: 'failed', error: errorText(error) } });
      });
    return () => {
      current = false;
    };
    // The key names the body; meta is read for how to decode it.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key]);

  return state.key === key ? state.value : initial(meta, key);
}

function initial(meta: ResponseMeta, key: string): BodyState {
  if (meta.bodyKind === 'empty')
    return { status: 'loaded', body: { kind: 'text', text: '', truncated: false } };
  const cached = bodyCache.get(key);
  return cached ? { status: 'loaded', body: cached } : { status: 'loading' };
}
