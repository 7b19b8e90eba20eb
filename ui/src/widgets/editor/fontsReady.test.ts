import { describe, expect, it } from 'vitest';
import { answerFontsReadyWithoutLayout } from './fontsReady';

// A font set shaped like the browser's: `ready` is a getter of its prototype, and reading it is
// what brings the page's layout up to date; here that only counts.
class FakeFonts {
  status: FontFaceSetLoadStatus = 'loaded';
  readsOfReady = 0;
  private pending: Promise<FakeFonts> = Promise.resolve(this);
  get ready(): Promise<FakeFonts> {
    this.readsOfReady++;
    return this.pending;
  }
  startLoading(): () => void {
    this.status = 'loading';
    let done = () => {};
    this.pending = new Promise((resolve) => {
      done = () => {
        this.status = 'loaded';
        resolve(this);
      };
    });
    return done;
  }
}

const install = () => {
  const fonts = new FakeFonts();
  answerFontsReadyWithoutLayout(fonts as unknown as FontFaceSet);
  return fonts;
};

describe('fonts ready without a layout', () => {
  it('answers a set with nothing loading itself, settled with the set, one promise for all', async () => {
    const fonts = install();
    const first = fonts.ready;
    const second = fonts.ready;
    expect(fonts.readsOfReady).toBe(0);
    expect(second).toBe(first);
    await expect(first).resolves.toBe(fonts);
  });

  it('asks the browser while a font loads, and settles only once it has loaded', async () => {
    const fonts = install();
    const settledBefore = fonts.ready;
    const finish = fonts.startLoading();
    const whileLoading = fonts.ready;
    expect(fonts.readsOfReady).toBe(1);
    expect(whileLoading).not.toBe(settledBefore);
    let settled = false;
    void whileLoading.then(() => (settled = true));
    await Promise.resolve();
    expect(settled).toBe(false);
    finish();
    await expect(whileLoading).resolves.toBe(fonts);
    expect(settled).toBe(true);
    // Loaded again: answered here, without the browser.
    const after = fonts.ready;
    expect(fonts.readsOfReady).toBe(1);
    await expect(after).resolves.toBe(fonts);
  });

  it('leaves a set without a ready getter, or no set at all, alone', () => {
    const bare = { status: 'loaded' } as unknown as FontFaceSet;
    answerFontsReadyWithoutLayout(bare);
    expect(Object.getOwnPropertyDescriptor(bare, 'ready')).toBeUndefined();
    expect(() => answerFontsReadyWithoutLayout(undefined)).not.toThrow();
  });
});
