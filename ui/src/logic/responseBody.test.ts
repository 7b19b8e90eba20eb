import { describe, expect, it } from 'vitest';
import { Text } from '@codemirror/state';
import {
  BodyCache,
  bodyKey,
  decodeBody,
  decodeBodyInSlices,
  decodeChunksInSlices,
  expectedLineDigits,
  extensionFor,
  highlightingFor,
  HIGHLIGHT_LIMIT,
  LineSharer,
  lineCount,
  type LoadedBody,
  SLICE_MS,
} from './responseBody';
import { timingBars } from './timingsChart';
import { comboText, shortcutText } from './shortcuts';

const text = (s: string): LoadedBody => ({ kind: 'text', text: s, truncated: false });

describe('body cache', () => {
  it('keeps twelve entries in insertion order and releases dropped images', () => {
    const released: string[] = [];
    const cache = new BodyCache((url) => released.push(url));
    cache.set(bodyKey('img', false), { kind: 'image', url: 'blob:1' });
    for (let i = 0; i < 11; i++) cache.set(bodyKey(`e${i}`, i % 2 === 0), text('x'));
    expect(cache.size).toBe(12);
    expect(released).toEqual([]);
    cache.set('e11:r', text('y'));
    expect(cache.size).toBe(12);
    expect(cache.get('img:r')).toBeUndefined();
    expect(released).toEqual(['blob:1']);
    expect(cache.keys()[0]).toBe('e0:p');
  });

  it('drops the oldest texts once their characters pass the budget, never the newest', () => {
    const cache = new BodyCache(() => {}, 12, 10);
    cache.set('a:r', text('12345'));
    cache.set('b:r', text('12345'));
    expect(cache.keys()).toEqual(['a:r', 'b:r']);
    cache.set('c:r', text('1'));
    expect(cache.keys()).toEqual(['b:r', 'c:r']);
    cache.set('d:r', text('x'.repeat(50)));
    expect(cache.keys()).toEqual(['d:r']);
  });

  it('replacing a key does not count its old text twice', () => {
    const cache = new BodyCache(() => {}, 12, 10);
    cache.set('a:r', text('123456'));
    cache.set('a:r', text('123456'));
    cache.set('b:r', text('1234'));
    expect(cache.keys()).toEqual(['a:r', 'b:r']);
  });
});

describe('decoding a body', () => {
  const utf8 = (s: string) => new TextEncoder().encode(s);

  it.each([
    ['utf-8 by default', null, utf8('héllo'), 'héllo'],
    ['an unknown label falls back to utf-8', 'x-unknown', utf8('héllo'), 'héllo'],
    ['latin-1 by its label', 'ISO-8859-1', new Uint8Array([0x68, 0xe9]), 'hé'],
    ['windows-1251', 'windows-1251', new Uint8Array([0xcf, 0xf0, 0xe8]), 'При'],
  ])('%s', (_name, charset, bytes, expected) => {
    expect(decodeBody(bytes, charset, bytes.length)).toEqual({ text: expected, truncated: false });
  });

  it('decodes only the limit and marks the rest cut, without a broken last character', () => {
    const bytes = utf8('aaé');
    expect(decodeBody(bytes, 'utf-8', bytes.length, 3)).toEqual({ text: 'aa', truncated: true });
  });

  it('gives the same lines a slice at a time as at once, whatever the slices cut', async () => {
    const texts = [
      '',
      'one line without a break',
      'a\nb\n',
      'crlf\r\nlines\r\nend',
      'lone\rcarriage\r',
      'é€😀 multi-byte\nначало\r\n😀😀\n',
      '\n\n\r\n\r\r\n',
      // Repeated lines come out as the lines they were, wherever they fall.
      '  },\n  {\n  },\n  {\n  }\n  },\n',
    ];
    let pauses = 0;
    let soFar: string[] = [];
    const pause = async (shown: { text: Text }) => {
      pauses++;
      soFar.push(shown.text.toString());
    };
    for (const source of texts) {
      const bytes = utf8(source);
      for (let slice = 1; slice <= 7; slice++) {
        soFar = [];
        const { text, truncated } = await decodeBodyInSlices(bytes, 'utf-8', bytes.length, pause, {
          limit: 1 << 20,
          sliceBytes: slice,
          sliceMs: null,
        });
        const lines = source.split(/\r\n?|\n/);
        expect({ lines: text.lines, text: text.toString(), truncated }).toEqual({
          lines: lines.length,
          text: lines.join('\n'),
          truncated: false,
        });
        // What is shown early only ever grows at its end.
        [...soFar, text.toString()].reduce((before, after) => {
          expect(after.startsWith(before)).toBe(true);
          return after;
        }, '');
      }
    }
    expect(pauses).toBeGreaterThan(0);
  });

  it('gives the same lines read in chunks, whatever the chunks and the slices cut', async () => {
    const source = 'é€😀 multi-byte\nначало\r\n😀😀\n\nlast\rline 🙂\r\nend';
    const bytes = utf8(source);
    const expected = source.split(/\r\n?|\n/).join('\n');
    async function* chunked(size: number) {
      for (let at = 0; at < bytes.length; at += size) yield bytes.slice(at, at + size);
    }
    for (let chunk = 1; chunk <= 5; chunk++) {
      for (let slice = 1; slice <= 7; slice++) {
        const { text, truncated } = await decodeChunksInSlices(
          chunked(chunk),
          'utf-8',
          bytes.length,
          async () => {},
          { sliceBytes: slice, sliceMs: null },
        );
        expect({ chunk, slice, text: text.toString(), truncated }).toEqual({
          chunk,
          slice,
          text: expected,
          truncated: false,
        });
      }
    }
  });

  it('stops reading chunks past the limit and marks the body cut', async () => {
    const read: number[] = [];
    let finished = false;
    async function* chunks() {
      try {
        for (let i = 0; i < 10; i++) {
          read.push(i);
          yield utf8('abc\n');
        }
      } finally {
        finished = true;
      }
    }
    const cut = await decodeChunksInSlices(chunks(), 'utf-8', 40, async () => {}, {
      limit: 9,
      sliceBytes: 2,
      sliceMs: null,
    });
    expect({ text: cut.text.toString(), truncated: cut.truncated, read, finished }).toEqual({
      text: 'abc\nabc\na',
      truncated: true,
      read: [0, 1, 2],
      finished: true,
    });
  });

  it('cuts a large body at the limit a slice at a time without a broken last character', async () => {
    const bytes = utf8('ab\ncé');
    const cut = await decodeBodyInSlices(bytes, 'utf-8', 100, async () => {}, {
      limit: 5,
      sliceBytes: 2,
      sliceMs: null,
    });
    expect({ text: cut.text.toString(), truncated: cut.truncated }).toEqual({
      text: 'ab\nc',
      truncated: true,
    });
  });

  it.each([
    // Each slice takes twice the time aimed at: slices halve, down to the smallest.
    ['slow slices shrink', 2 * SLICE_MS, [128, 64, 32, 16, 16, 16]],
    // Quick slices grow, never more than twofold a step.
    ['quick slices grow, up to the largest', 1, [128, 256, 256, 256]],
  ])('sizes slices by the time they take: %s', async (_name, msPerSlice, expectedKiB) => {
    // Lines of 16 bytes: every slice ends on a line break, so each adds exactly its bytes.
    const bytes = utf8(`${'x'.repeat(15)}\n`.repeat(65536));
    let clock = 0;
    let calls = 0;
    // Read once as a slice starts and once as it ends.
    const now = () => (calls++ % 2 === 0 ? clock : (clock += msPerSlice));
    const lengths: number[] = [];
    const { text } = await decodeBodyInSlices(
      bytes,
      'utf-8',
      bytes.length,
      async (soFar) => {
        lengths.push(soFar.text.length);
      },
      { now },
    );
    const added = lengths.map((length, i) => (length - (lengths[i - 1] ?? 0)) / 1024);
    expect(added.slice(0, expectedKiB.length)).toEqual(expectedKiB);
    expect(text.lines).toBe(65536 + 1);
  });

  it.each([
    ['pretty records', (i: number) => ['  {', `    "id": ${i},`, '    "tags": [', '    ]', '  },']],
    // Lines of one length that differ only between the characters the table looks at.
    ['near twins', (i: number) => [`a${i % 7}bcdefgh${i % 3}z`, `a${i % 5}bcdefgh${i % 2}z`]],
    [
      'unique, long, short and empty',
      (i: number) => [`${i}`.repeat(i % 40), 'x'.repeat(300), '', 'y'],
    ],
  ])('shares lines without changing any: %s', (_name, record) => {
    const sharer = new LineSharer();
    for (let batch = 0; batch < 3; batch++) {
      const lines: string[] = [];
      for (let i = 0; i < 2000; i++) lines.push(...record(batch * 2000 + i));
      // Each line comes from a text of its own, as lines split from a decoded slice do.
      const fresh = lines.join('\n').split('\n');
      expect(sharer.share(fresh)).toEqual(lines);
    }
  });

  it.each([
    ['empty', '', 1],
    ['one line', 'abc', 1],
    ['ending in a break', 'a\nb\n', 3],
    ['crlf and lone cr', 'a\r\nb\rc\r', 4],
  ])('counts the lines of a decoded string: %s', (_name, source, lines) => {
    expect({
      string: lineCount(source),
      tree: lineCount(Text.of(source.split(/\r\n?|\n/))),
    }).toEqual({ string: lines, tree: lines });
  });

  it.each([
    // 10 characters a line: a 1000-byte body has about 100 lines, a 40 MiB one about 4 million.
    ['a small body', 1000, 3],
    ['a body cut at the text limit', 100 * 1024 * 1024, 7],
    // Nothing arrived beyond what is shown: the lines so far count as they are.
    ['a body no larger than its top', 60, 2],
  ])('expects the digits of the last line number: %s', (_name, bodySize, digits) => {
    // 13 lines: 12 and the empty one after the last break.
    const top = 'line 0001\n'.repeat(12);
    expect(expectedLineDigits(top, bodySize)).toBe(digits);
    expect(expectedLineDigits(Text.of(top.split('\n')), bodySize)).toBe(digits);
  });

  it('marks a body the back end sent only in part', () => {
    expect(decodeBody(utf8('abc'), null, 10)).toEqual({ text: 'abc', truncated: true });
  });
});

describe('display choices', () => {
  it.each([
    ['json', '', 'json'],
    ['xml', '', 'xml'],
    ['html', '', 'html'],
    ['text', '', 'txt'],
    ['empty', '', 'txt'],
    ['binary', 'application/octet-stream', 'bin'],
    ['image', 'image/svg+xml; charset=utf-8', 'svg+xml'],
    ['image', '', 'png'],
  ])('a %s body (%s) saves as .%s', (kind, type, ext) => {
    expect(extensionFor(kind, type)).toBe(ext);
  });

  it('highlights by kind, JavaScript by content type, and nothing past the limit', () => {
    expect(highlightingFor('{}', 'json', 'application/json')).toBe('json');
    expect(highlightingFor('x', 'text', 'text/javascript')).toBe('javascript');
    expect(highlightingFor('x', 'text', 'text/plain')).toBe('plain');
    expect(highlightingFor('x'.repeat(HIGHLIGHT_LIMIT + 1), 'json', '')).toBe('plain');
  });
});

describe('timings chart', () => {
  it('lays phases end to end and leaves out redirects that took no time', () => {
    const bars = timingBars({
      redirect: 0,
      dns: 10,
      tcp: 10,
      tls: 0,
      wait: 60,
      download: 20,
      total: 100,
    });
    expect(bars.map((b) => [b.phase, b.start, b.width])).toEqual([
      ['dns', 0, 10],
      ['tcp', 10, 10],
      ['tls', 20, 0],
      ['wait', 20, 60],
      ['download', 80, 20],
    ]);
  });

  it('caps bars at the end of the chart when phases add up past the total', () => {
    const bars = timingBars({
      redirect: 50,
      dns: 0,
      tcp: 0,
      tls: 0,
      wait: 80,
      download: 0,
      total: 100,
    });
    expect(bars[0]).toMatchObject({ phase: 'redirect', start: 0, width: 50 });
    expect(bars.find((b) => b.phase === 'wait')).toMatchObject({ start: 50, width: 50 });
  });

  it('survives a zero total', () => {
    const bars = timingBars({
      redirect: 0,
      dns: 0,
      tcp: 0,
      tls: 0,
      wait: 0,
      download: 0,
      total: 0,
    });
    expect(bars.every((b) => b.width === 0 && b.start === 0)).toBe(true);
  });
});

describe('shortcut texts', () => {
  it.each([
    ['send', true, '⌘↵'],
    ['send', false, 'Ctrl+Enter'],
    ['copy_curl', true, '⌘⇧C'],
    ['copy_curl', false, 'Ctrl+Shift+C'],
    ['toggle_layout', true, '⌘⌥L'],
    ['toggle_layout', false, 'Ctrl+Alt+L'],
    ['check_updates', false, ''],
  ])('%s on mac=%s reads %s', (command, mac, expected) => {
    expect(shortcutText(command, mac)).toBe(expected);
  });

  it('writes a digit range the same way', () => {
    expect(comboText('1…9', {}, false)).toBe('Ctrl+1…9');
  });
});
