// The release feed end to end: the launcher, given the fake world's public
// key, takes only a feed that key signed; a feed changed after signing, or
// one without its signature, offers nothing and installs nothing at start.
import { test } from "node:test";
import assert from "node:assert/strict";
import { showing, worldPerTest } from "./world.js";

let world;
worldPerTest((w) => (world = w));

async function offers() {
  const { gameUpdate, checkError } = await world.call("Updates");
  return { gameUpdate, checkError };
}

test("only the feed the publisher signed offers a release", async () => {
  await world.setUpGame(); // the set-up reads the signed feed and installs its Windows Patch
  await world.host.offerPatch("1.3.1");
  const signed = world.host.feed;
  assert.deepEqual(await offers(), { gameUpdate: "1.3.1", checkError: "" });

  // One byte of the feed changed after signing: nothing offered, and the
  // start runs no update.
  world.host.forge(signed.replace(/"sha256":"(.)/, (_, c) => `"sha256":"${c === "a" ? "b" : "a"}`));
  assert.deepEqual(await offers(), {
    gameUpdate: "",
    checkError: "release check: the feed's signature doesn't verify (the signature doesn't match)",
  });
  const page = await world.open();
  await showing(page, "signin");

  world.host.unsigned = true;
  assert.deepEqual(await offers(), { gameUpdate: "", checkError: "release check: the feed's signature answered HTTP 404" });

  world.host.unsigned = false;
  world.host.feed = signed;
  assert.deepEqual(await offers(), { gameUpdate: "1.3.1", checkError: "" });
});
