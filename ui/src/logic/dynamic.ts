import { uuid } from './uuid';

export interface DynamicVariable {
  name: string;
  /** UI text key describing the value. */
  description: string;
  generate: () => string;
}

/** Uniform integer in [0, max]. */
function randomInt(max: number): number {
  return Math.floor(Math.random() * (max + 1));
}

const ALPHANUMERIC = 'abcdefghijklmnopqrstuvwxyz0123456789';
// A reserved example domain, so generated addresses never reach a real mailbox.
const EMAIL_DOMAIN = 'example.com';

export const DYNAMIC_VARIABLES: readonly DynamicVariable[] = [
  { name: '$guid', description: 'A random v4 UUID', generate: uuid },
  { name: '$randomUUID', description: 'A random v4 UUID', generate: uuid },
  {
    name: '$timestamp',
    description: 'Current Unix time in seconds',
    generate: () => String(Math.floor(Date.now() / 1000)),
  },
  {
    name: '$isoTimestamp',
    description: 'Current time, ISO 8601 in UTC',
    generate: () => new Date().toISOString(),
  },
  {
    name: '$randomInt',
    description: 'A random integer from 0 to 1000',
    generate: () => String(randomInt(1000)),
  },
  {
    name: '$randomBoolean',
    description: 'true or false',
    generate: () => (Math.random() < 0.5 ? 'true' : 'false'),
  },
  {
    name: '$randomAlphaNumeric',
    description: 'A random letter or digit',
    generate: () => ALPHANUMERIC[randomInt(ALPHANUMERIC.length - 1)],
  },
  {
    name: '$randomHexColor',
    description: 'A random color like #a1b2c3',
    generate: () => '#' + randomInt(0xffffff).toString(16).padStart(6, '0'),
  },
  {
    name: '$randomEmail',
    description: 'A random e-mail address',
    generate: () => `user${randomInt(99999)}@${EMAIL_DOMAIN}`,
  },
];

const BY_NAME = new Map(DYNAMIC_VARIABLES.map((d) => [d.name, d]));

export function dynamicVariable(name: string): DynamicVariable | undefined {
  return BY_NAME.get(name);
}
