import { afterEach, describe, expect, it } from 'vitest';
import { isApplePlatform } from './platform';
import { isApple, modText, setApplePlatform, setLanguage, t } from './index';

const wasApple = isApple();
afterEach(() => {
  setApplePlatform(wasApple);
  setLanguage('en');
});

describe('platform words', () => {
  it.each([
    [{ platform: 'MacIntel' }, true],
    [{ userAgentData: { platform: 'macOS' } }, true],
    [{ platform: 'iPad' }, true],
    [{ platform: 'Linux x86_64' }, false],
    [{ userAgentData: { platform: 'Windows' }, platform: 'Win32' }, false],
    [{}, false],
    [undefined, false],
  ])('%j is an Apple platform: %s', (nav, expected) => {
    expect(isApplePlatform(nav)).toBe(expected);
  });

  const TAGLINE = 'A fast REST client. Everything stays on this Mac.';
  const SAMPLE = 'The sample collection is ready: open a request and press ⌘↵';
  it.each([
    ['en', true, TAGLINE, 'A fast REST client. Everything stays on this Mac.'],
    ['en', false, TAGLINE, 'A fast REST client. Everything stays on this computer.'],
    ['ru', true, TAGLINE, 'Быстрый REST-клиент. Все данные остаются на этом Mac.'],
    ['ru', false, TAGLINE, 'Быстрый REST-клиент. Все данные остаются на этом компьютере.'],
    ['en', true, SAMPLE, SAMPLE],
    ['en', false, SAMPLE, 'The sample collection is ready: open a request and press Ctrl+↵'],
    ['ru', false, SAMPLE, 'Пример коллекции готов: откройте запрос и нажмите Ctrl+↵'],
  ])('%s on Apple=%s shows the platform’s words', (language, apple, key, shown) => {
    setApplePlatform(apple);
    setLanguage(language);
    expect(t(key)).toBe(shown);
  });

  it('never rewrites the values put into placeholders', () => {
    setApplePlatform(false);
    expect(t('Cannot save: {error}', { error: 'this Mac ⌘' })).toBe('Cannot save: this Mac ⌘');
    expect(modText()).toBe('Ctrl+');
    setApplePlatform(true);
    expect(modText()).toBe('⌘');
  });
});
