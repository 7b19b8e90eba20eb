/**
 * Runs a store's write so that writes of one key never overlap. Two kv writes in flight may be
 * answered in either order (the back end runs commands on a pool), so an older value could land
 * last and undo a newer one. While a write runs, a new request only marks that another is due;
 * it then runs once with the state of that moment.
 */
export function serialWrites(write: () => Promise<void>): () => Promise<void> {
  let running: Promise<void> | null = null;
  let again = false;
  const loop = async () => {
    do {
      again = false;
      await write().catch(() => {});
    } while (again);
  };
  return () => {
    if (running) {
      again = true;
      return running;
    }
    running = loop().finally(() => {
      running = null;
    });
    return running;
  };
}
