// One channel for every turn given up: a large body gives up its turn thousands of times, and a
// channel each time would leave thousands of ports for the garbage collector to close at once.
let channel: MessageChannel | null = null;
const waiting: Array<() => void> = [];

function port(): MessagePort {
  if (!channel) {
    channel = new MessageChannel();
    channel.port1.onmessage = () => waiting.shift()?.();
    // Under Node a listening port would keep the process alive; a page has no such method.
    (channel.port1 as { unref?: () => void }).unref?.();
  }
  return channel.port2;
}

/** Gives the page a turn: a posted message runs after pending input and paint, unthrottled. */
export function nextTask(): Promise<void> {
  return new Promise((resolve) => {
    waiting.push(resolve);
    port().postMessage(null);
  });
}
