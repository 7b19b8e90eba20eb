import { defaultAuth } from './documents';
import type { Auth } from './types';

/** Fields that carry over when the auth type changes, so switching back finds them again. */
export const CREDENTIAL_FIELDS = [
  'bearerToken',
  'basicUsername',
  'basicPassword',
  'apikeyKey',
  'apikeyValue',
  'apikeyIn',
] as const;

/** A fresh auth block of `type` keeping the credentials of `old`; everything else is dropped. */
export function switchAuthType(old: Auth, type: string): Auth {
  const next = defaultAuth(type);
  for (const field of CREDENTIAL_FIELDS) {
    const v = old?.[field];
    if (typeof v === 'string') next[field] = v;
  }
  return next;
}

/** Auth types the editor offers, with their UI text keys; inherit only where inheriting exists. */
export function offeredAuthTypes(allowInherit: boolean): { type: string; label: string }[] {
  const all = [
    { type: 'inherit', label: 'Inherit from parent' },
    { type: 'none', label: 'No auth' },
    { type: 'bearer', label: 'Bearer token' },
    { type: 'basic', label: 'Basic auth' },
    { type: 'apikey', label: 'API key' },
  ];
  return allowInherit ? all : all.slice(1);
}
