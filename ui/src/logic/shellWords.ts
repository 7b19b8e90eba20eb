// Splits a pasted shell command into words the way a POSIX shell (or cmd with carets) would
// for the quoting forms people paste: '…', $'…', "…", backslash escapes, comments and the
// operators that end a command.

const DOLLAR_ESCAPES: Record<string, string> = {
  a: '\x07',
  b: '\b',
  e: '\x1b',
  E: '\x1b',
  f: '\f',
  n: '\n',
  r: '\r',
  t: '\t',
  v: '\v',
  '\\': '\\',
  "'": "'",
  '"': '"',
  '?': '?',
};
const DOUBLE_QUOTE_ESCAPABLE = '"\\$`';
const HEX = /^[0-9A-Fa-f]+/;
const OCTAL = /^[0-7]{1,3}/;

// What ends the command, longest first so "&&" is not read as "&".
const OPERATORS = ['&&', '||', '|&', ';', '&', '|'];

export interface SplitCommand {
  words: string[];
  /** The operator that ended the command early ("#" for a comment line ending it), if any. */
  endedBy: string | null;
  /** What follows the end of the command, trimmed; empty when nothing does. */
  rest: string;
}

/** A line break at position i (LF or CR LF): its length, else 0. */
function lineBreak(s: string, i: number): number {
  if (s[i] === '\n') return 1;
  if (s[i] === '\r' && s[i + 1] === '\n') return 2;
  return 0;
}

function codePoint(hex: string): string {
  const code = parseInt(hex, 16);
  return code <= 0x10ffff ? String.fromCodePoint(code) : '';
}

/**
 * Reads the inside of $'…' from position i (just after the opening quote); returns the text and
 * the position after the closing quote. Escapes follow bash: an unknown one keeps its backslash,
 * and a NUL character ends the argument text there, as a C string would.
 */
function dollarQuoted(s: string, i: number): [string, number] {
  let out = '';
  let cut = false;
  const n = s.length;
  while (i < n && s[i] !== "'") {
    if (s[i] !== '\\' || i + 1 >= n) {
      if (!cut) out += s[i];
      i++;
      continue;
    }
    const e = s[i + 1];
    let text: string;
    let used = 2;
    if (Object.hasOwn(DOLLAR_ESCAPES, e)) {
      text = DOLLAR_ESCAPES[e];
    } else if (/[0-7]/.test(e)) {
      const digits = OCTAL.exec(s.slice(i + 1))![0];
      text = String.fromCharCode(parseInt(digits, 8) & 0xff);
      used = 1 + digits.length;
    } else if ((e === 'x' || e === 'u' || e === 'U') && HEX.test(s.slice(i + 2))) {
      const max = e === 'x' ? 2 : e === 'u' ? 4 : 8;
      const digits = HEX.exec(s.slice(i + 2))![0].slice(0, max);
      text = e === 'x' ? String.fromCharCode(parseInt(digits, 16)) : codePoint(digits);
      used = 2 + digits.length;
    } else if (e === 'c' && i + 2 < n) {
      text = String.fromCharCode(s.charCodeAt(i + 2) & 0x1f);
      used = 3;
    } else {
      text = '\\' + e;
    }
    if (text.includes('\0')) {
      text = text.slice(0, text.indexOf('\0'));
      if (!cut) out += text;
      cut = true;
    } else if (!cut) {
      out += text;
    }
    i += used;
  }
  return [out, i + 1];
}

/**
 * Splits a command into words up to the first unquoted ";", "&&", "||", "|" or "&", or up to the
 * end of a comment line: a shell runs what follows as another command, which is not curl's.
 */
export function splitCommand(command: string): SplitCommand {
  const s = command;
  const words: string[] = [];
  let cur = '';
  let started = false;
  let i = 0;
  const n = s.length;
  const endWord = () => {
    if (started) words.push(cur);
    cur = '';
    started = false;
  };
  const ended = (by: string, at: number): SplitCommand => {
    endWord();
    return { words, endedBy: by, rest: s.slice(at).trim() };
  };
  while (i < n) {
    const c = s[i];
    if (c === "'") {
      started = true;
      const end = s.indexOf("'", i + 1);
      cur += end < 0 ? s.slice(i + 1) : s.slice(i + 1, end);
      i = end < 0 ? n : end + 1;
    } else if (c === '$' && s[i + 1] === "'") {
      started = true;
      const [text, next] = dollarQuoted(s, i + 2);
      cur += text;
      i = next;
    } else if (c === '"') {
      started = true;
      i++;
      while (i < n && s[i] !== '"') {
        const br = s[i] === '\\' ? lineBreak(s, i + 1) : 0;
        if (br > 0) {
          // A continuation inside double quotes joins the lines with nothing between them.
          i += 1 + br;
        } else if (s[i] === '\\' && i + 1 < n && DOUBLE_QUOTE_ESCAPABLE.includes(s[i + 1])) {
          cur += s[i + 1];
          i += 2;
        } else {
          cur += s[i++];
        }
      }
      i++;
    } else if ((c === '\\' || c === '^') && lineBreak(s, i + 1) > 0) {
      // A continued line outside quotes; pasted commands put a space before it anyway.
      endWord();
      i += 1 + lineBreak(s, i + 1);
    } else if (c === '\\') {
      started = true;
      if (i + 1 < n) cur += s[i + 1];
      i += 2;
    } else if (/\s/.test(c)) {
      endWord();
      i++;
    } else if (c === '#' && !started) {
      // The line break after a comment ends the command like a ";" would.
      const eol = s.indexOf('\n', i);
      const rest = eol < 0 ? '' : s.slice(eol + 1).trim();
      endWord();
      return { words, endedBy: rest ? '#' : null, rest };
    } else {
      const op = OPERATORS.find((o) => s.startsWith(o, i));
      if (op) return ended(op, i + op.length);
      cur += c;
      started = true;
      i++;
    }
  }
  endWord();
  return { words, endedBy: null, rest: '' };
}

/** The words of the command (up to its end, see splitCommand). */
export function splitWords(command: string): string[] {
  return splitCommand(command).words;
}

/** Quotes one argument for a POSIX shell. */
export function shellQuote(text: string): string {
  return "'" + text.replace(/'/g, "'\\''") + "'";
}
