import { describe, expect, it } from 'vitest';
import { serialWrites } from './serialWrites';

describe('serial writes', () => {
  it('never overlaps writes and ends with the newest state', async () => {
    let state = 0;
    const stored: number[] = [];
    let inFlight = 0;
    let maxInFlight = 0;
    const releases: (() => void)[] = [];
    const write = serialWrites(async () => {
      const value = state;
      inFlight++;
      maxInFlight = Math.max(maxInFlight, inFlight);
      await new Promise<void>((r) => releases.push(r));
      stored.push(value);
      inFlight--;
    });

    state = 1;
    const first = write();
    state = 2;
    void write();
    state = 3;
    const third = write();
    expect(third).toBe(first);
    releases.shift()!();
    await new Promise((r) => setTimeout(r, 0));
    releases.shift()!();
    await first;
    expect(stored).toEqual([1, 3]);
    expect(maxInFlight).toBe(1);
  });

  it('keeps going after a failed write', async () => {
    let calls = 0;
    const write = serialWrites(async () => {
      calls++;
      if (calls === 1) throw new Error('disk full');
    });
    await write();
    await write();
    expect(calls).toBe(2);
  });
});
