// The page's end of the channel to the native side; page_channel.hpp describes the messages.
(() => {
  // An answer that was meant for the page before a reload must not settle a call of this one.
  const load = Math.random().toString(36).slice(2);
  let count = 0;
  const calls = new Map();
  const subscriptions = new Map();

  const nextId = () => `${load}-${++count}`;

  const call = (id, command, args) =>
    new Promise((resolve, reject) => {
      window.veltoPost(`${id} ${JSON.stringify({ command, arguments: args })}`);
      calls.set(id, { resolve, reject });
    });

  window.veltoReceive = (text) => {
    const message = JSON.parse(text);
    if ('payload' in message) {
      subscriptions.get(message.id)?.(message.payload);
      return;
    }
    const pending = calls.get(message.id);
    calls.delete(message.id);
    if ('error' in message) pending?.reject(message.error);
    else pending?.resolve(message.value);
  };

  window.veltoShell = Object.freeze({
    invoke: (command, args = {}) => call(nextId(), command, args),

    async listen(event, handler) {
      const id = nextId();
      subscriptions.set(id, handler);
      await call(id, 'event.listen', { event });
    },
  });
})();
