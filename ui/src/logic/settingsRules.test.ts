import { describe, expect, it } from 'vitest';
import { sanitizeTimeout } from './settingsRules';

describe('timeout field', () => {
  it.each([
    ['0', 0],
    ['2500', 2500],
    [' 3000 ', 3000],
    ['1500.9', 1500],
    ['-1', 0],
    ['-250', 0],
    ['', 0],
    ['abc', 0],
    ['12abc', 0],
    ['1e3', 1000],
    ['Infinity', 0],
    ['NaN', 0],
  ])('"%s" is stored as %d', (text, stored) => {
    expect(sanitizeTimeout(text)).toBe(stored);
  });
});
