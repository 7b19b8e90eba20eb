/**
 * Every editor asks for `document.fonts.ready` when it is built, to measure its text again once
 * the fonts have loaded. Chromium answers only after bringing the whole page's style and layout up
 * to date (a style not yet applied could start a font load), so a task that changes the page and
 * builds editors lays the page out once per editor, before the frame would have done it once for
 * all. The page loads no fonts of its own: while the set reports that nothing is loading, the
 * answer is known without that layout, and it is given from here. While a font loads, the browser
 * answers as before.
 */
export function answerFontsReadyWithoutLayout(
  fonts: FontFaceSet | undefined = globalFonts(),
): void {
  if (!fonts) return;
  const answer = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(fonts), 'ready')?.get;
  if (!answer) return;
  let loaded: Promise<FontFaceSet> | null = null;
  Object.defineProperty(fonts, 'ready', {
    configurable: true,
    get(this: FontFaceSet): Promise<FontFaceSet> {
      if (this.status !== 'loaded') {
        loaded = null;
        return answer.call(this) as Promise<FontFaceSet>;
      }
      loaded ??= Promise.resolve(this);
      return loaded;
    },
  });
}

function globalFonts(): FontFaceSet | undefined {
  return typeof document === 'undefined' ? undefined : document.fonts;
}
