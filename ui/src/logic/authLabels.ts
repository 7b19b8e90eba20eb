import type { Auth } from './types';

/** Auth types in the order the editor offers them, with their UI text keys. */
export const AUTH_TYPE_LABELS: Record<string, string> = {
  inherit: 'Inherit',
  none: 'No auth',
  bearer: 'Bearer token',
  basic: 'Basic auth',
  apikey: 'API key',
};

/** Labels of the Postman auth types an imported request may keep without supporting them. */
export const POSTMAN_AUTH_LABELS: Record<string, string> = {
  oauth2: 'OAuth 2.0',
  oauth1: 'OAuth 1.0',
  digest: 'Digest',
  hawk: 'Hawk',
  awsv4: 'AWS Signature',
  ntlm: 'NTLM',
  edgegrid: 'Akamai EdgeGrid',
  jwt: 'JWT Bearer',
  asap: 'ASAP',
};

/** UI text key of the label of an auth block's type. */
export function authLabel(auth: Pick<Auth, 'type' | 'postmanType'>): string {
  if (auth.type === 'unsupported') {
    const pt = auth.postmanType;
    if (pt) return Object.hasOwn(POSTMAN_AUTH_LABELS, pt) ? POSTMAN_AUTH_LABELS[pt] : pt;
    return 'Unsupported';
  }
  return Object.hasOwn(AUTH_TYPE_LABELS, auth.type) ? AUTH_TYPE_LABELS[auth.type] : auth.type;
}
