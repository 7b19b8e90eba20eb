import { describe, expect, it } from 'vitest';
import { nextTask } from './nextTask';

describe('giving up a turn', () => {
  it('resumes every waiter, in the order they gave up their turn, after the current task', async () => {
    const order: string[] = [];
    const waits = [1, 2, 3].map((n) => nextTask().then(() => order.push(`turn ${n}`)));
    await Promise.resolve();
    order.push('same task');
    await Promise.all(waits);
    // The channel stays usable after its queue has run dry.
    await nextTask();
    order.push('later');
    expect(order).toEqual(['same task', 'turn 1', 'turn 2', 'turn 3', 'later']);
  });
});
