import { BodyCache } from '../../logic/responseBody';

/** Decoded bodies shared by every response view; it outlives views and tabs. */
export const bodyCache = new BodyCache((url) => URL.revokeObjectURL(url));
