import type { Plugin } from 'vite';

// CodeMirror's background parser runs in slices of up to 100 ms whenever the browser offers
// `isInputPending` (Chromium) or no idle deadline at all (WebKitGTK). Opening or switching to a large
// body then holds the page for a tenth of a second per slice, and a response or a tab switch waits
// behind it. The parser has no option for its slice, so the build lowers that one constant; the parse
// simply takes more, shorter turns. The build stops if a CodeMirror upgrade moves the constant.
const SLICE = /\b100 \/\* Work\.Slice \*\//;
const LANGUAGE_MODULE = /[\\/]@codemirror[\\/]language[\\/]dist[\\/]index\.js$/;

export function parseSliceCap(ms: number): Plugin {
  return {
    name: 'qd-parse-slice-cap',
    enforce: 'pre',
    transform(code, id) {
      if (!LANGUAGE_MODULE.test(id.split('?')[0])) return null;
      if (!SLICE.test(code)) {
        this.error('The CodeMirror parse slice constant was not found; check the parse slice cap.');
      }
      return { code: code.replace(SLICE, `${ms} /* Work.Slice */`), map: null };
    },
  };
}

// Short enough that a slice and the repaint after it stay inside a 50 ms task.
export const PARSE_SLICE_MS = 25;
