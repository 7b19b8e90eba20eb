const INDENT = '  ';
const WS = /\s/;
const STOP = new Set([...',:{}[]"']);
const NUMBER = /^-?\d[\d.eE+-]*$/;
const CLOSERS: Record<string, string> = { '{': '}', '[': ']' };

/**
 * Re-indents JSON by two spaces without touching any value. {{variable}} references count as
 * values, so a body holding unquoted references can be tidied too. Returns null when the text
 * is not acceptable.
 */
export function beautifyJson(text: string): string | null {
  const n = text.length;
  let i = 0;
  while (i < n && WS.test(text[i])) i++;
  if (text[i] !== '{' && text[i] !== '[') return null;

  let out = '';
  const stack: string[] = [];
  let wroteValue = false;
  const newline = () => '\n' + INDENT.repeat(stack.length);

  while (i < n) {
    const c = text[i];
    if (WS.test(c)) {
      i++;
    } else if (c === '"') {
      let j = i + 1;
      while (j < n && text[j] !== '"') j += text[j] === '\\' ? 2 : 1;
      if (j >= n) return null;
      out += text.slice(i, j + 1);
      i = j + 1;
      wroteValue = true;
    } else if (c === '{' && text[i + 1] === '{') {
      const end = text.indexOf('}}', i + 2);
      if (end < 0) return null;
      out += text.slice(i, end + 2);
      i = end + 2;
      wroteValue = true;
    } else if (c === '{' || c === '[') {
      const closer = CLOSERS[c];
      let k = i + 1;
      while (k < n && WS.test(text[k])) k++;
      if (text[k] === closer) {
        out += c + closer;
        i = k + 1;
        wroteValue = true;
      } else {
        stack.push(closer);
        out += c + newline();
        i++;
      }
    } else if (c === '}' || c === ']') {
      if (stack.pop() !== c) return null;
      out += newline() + c;
      i++;
      wroteValue = true;
    } else if (c === ',') {
      if (stack.length === 0) return null;
      out += ',' + newline();
      i++;
    } else if (c === ':') {
      out += ': ';
      i++;
    } else {
      let j = i;
      while (j < n && !WS.test(text[j]) && !STOP.has(text[j])) j++;
      const word = text.slice(i, j);
      if (!NUMBER.test(word) && word !== 'true' && word !== 'false' && word !== 'null') return null;
      out += word;
      i = j;
      wroteValue = true;
    }
  }
  return stack.length === 0 && wroteValue ? out : null;
}
