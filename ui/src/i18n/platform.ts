/**
 * The dictionary is written for a Mac ("this Mac", "⌘↵"). Elsewhere the same keys are shown with
 * the platform's own words; the keys themselves never change.
 */
export interface NavigatorLike {
  platform?: string;
  userAgentData?: { platform?: string };
  userAgent?: string;
}

/** A Mac, iPhone or iPad, as the web view reports it. */
export function isApplePlatform(nav: NavigatorLike | undefined): boolean {
  if (!nav) return false;
  const name = nav.userAgentData?.platform || nav.platform || nav.userAgent || '';
  return /mac|iphone|ipad|ipod/i.test(name);
}

const PHRASES: Record<string, [string, string][]> = {
  en: [['this Mac', 'this computer']],
  ru: [
    ['этом Mac', 'этом компьютере'],
    ['этот Mac', 'этот компьютер'],
  ],
};

/** The text as a non-Apple platform says it: "this computer", "Ctrl+" for "⌘". */
export function otherPlatformWords(text: string, language: string): string {
  let out = text;
  for (const [mac, other] of PHRASES[language] ?? []) out = out.split(mac).join(other);
  return out.includes('⌘') ? out.split('⌘').join('Ctrl+') : out;
}
