/** Starts following and checking for updates after boot; filled in by the update work. */
export function startUpdateService(): void {}
