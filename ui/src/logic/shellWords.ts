// Splits a pasted shell command into words the way a POSIX shell (or cmd with carets) would
// for the quoting forms people paste: '…', $'…', "…" and backslash escapes.

const DOLLAR_ESCAPES: Record<string, string> = {
  n: '\n',
  t: '\t',
  r: '\r',
  '\\': '\\',
  "'": "'",
  '"': '"',
  '0': '\0',
};
const DOUBLE_QUOTE_ESCAPABLE = '"\\$`\n';
const HEX2 = /^[0-9A-Fa-f]{2}$/;
const HEX4 = /^[0-9A-Fa-f]{4}$/;

/** Joins lines continued with a trailing backslash or caret. */
export function joinContinuations(text: string): string {
  return text.replace(/[\\^]\r?\n/g, ' ');
}

export function splitWords(command: string): string[] {
  const s = joinContinuations(command);
  const words: string[] = [];
  let cur = '';
  let started = false;
  let i = 0;
  const n = s.length;
  while (i < n) {
    const c = s[i];
    if (c === "'") {
      started = true;
      const end = s.indexOf("'", i + 1);
      cur += end < 0 ? s.slice(i + 1) : s.slice(i + 1, end);
      i = end < 0 ? n : end + 1;
    } else if (c === '$' && s[i + 1] === "'") {
      started = true;
      i += 2;
      while (i < n && s[i] !== "'") {
        if (s[i] === '\\' && i + 1 < n) {
          const e = s[i + 1];
          if (e in DOLLAR_ESCAPES) {
            cur += DOLLAR_ESCAPES[e];
            i += 2;
          } else if (e === 'x' && HEX2.test(s.slice(i + 2, i + 4))) {
            cur += String.fromCharCode(parseInt(s.slice(i + 2, i + 4), 16));
            i += 4;
          } else if (e === 'u' && HEX4.test(s.slice(i + 2, i + 6))) {
            cur += String.fromCharCode(parseInt(s.slice(i + 2, i + 6), 16));
            i += 6;
          } else {
            cur += e;
            i += 2;
          }
        } else {
          cur += s[i++];
        }
      }
      i++; // closing quote
    } else if (c === '"') {
      started = true;
      i++;
      while (i < n && s[i] !== '"') {
        if (s[i] === '\\' && i + 1 < n && DOUBLE_QUOTE_ESCAPABLE.includes(s[i + 1])) {
          cur += s[i + 1];
          i += 2;
        } else {
          cur += s[i++];
        }
      }
      i++;
    } else if (c === '\\') {
      started = true;
      if (i + 1 < n) cur += s[i + 1];
      i += 2;
    } else if (/\s/.test(c)) {
      if (started) words.push(cur);
      cur = '';
      started = false;
      i++;
    } else {
      cur += c;
      started = true;
      i++;
    }
  }
  if (started) words.push(cur);
  return words;
}

/** Quotes one argument for a POSIX shell. */
export function shellQuote(text: string): string {
  return "'" + text.replace(/'/g, "'\\''") + "'";
}
