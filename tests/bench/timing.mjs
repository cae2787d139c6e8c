export const median = (values) => [...values].sort((one, other) => one - other)[values.length >> 1];

/** In milliseconds. */
export async function timeOf(work) {
  const start = performance.now();
  await work();
  return performance.now() - start;
}

/** The median of each measurement. They take turns, so that a busy moment of the machine hits them all. */
export async function inTurns(rounds, measurements) {
  const results = measurements.map(() => []);
  for (let round = 0; round < rounds; round++) {
    for (const [index, measure] of measurements.entries()) results[index].push(await measure());
  }
  return results.map(median);
}

/** The median of the ratios of two measurements taken in turns: each round's pair meets the same state of the machine. */
export async function ratioInTurns(rounds, measure, against) {
  const ratios = [];
  for (let round = 0; round < rounds; round++) ratios.push((await measure()) / (await against()));
  return median(ratios);
}
