import { check, checkEqual, test } from './harness.mjs';

// The conventions every view uses, driven through the running page's own functions.

test('a burst of six notifications leaves the newest four; a click dismisses one', async (t) => {
  const page = await t.openApp();
  await page.evaluate(() => {
    for (let i = 1; i <= 6; i++) window.__qd.toast(`note ${i}`, i === 6 ? 'error' : 'info', 60_000);
  });
  const texts = () => page.$$eval('.toasts .toast', (els) => els.map((e) => e.textContent));
  checkEqual(await texts(), ['note 3', 'note 4', 'note 5', 'note 6'], 'visible notifications');
  checkEqual(
    await page.$eval('.toasts', (el) => [el.getAttribute('role'), el.getAttribute('aria-live')]),
    ['status', 'polite'],
    'live region',
  );
  checkEqual(
    await page.$$eval('.toasts .toast', (els) => els.map((e) => e.dataset.kind)),
    ['info', 'info', 'info', 'error'],
    'kinds',
  );
  checkEqual(await page.locator('.toasts .toast svg').count(), 4, 'an icon each');
  await page.getByText('note 4', { exact: true }).click();
  checkEqual(await texts(), ['note 3', 'note 5', 'note 6'], 'after a click on one');
});

test('a second confirmation replaces the first, which answers its dismiss value', async (t) => {
  const page = await t.openApp();
  await page.evaluate(() => {
    window.__answers = [];
    const ask = (title, buttons) =>
      window.__qd.confirm({ title, buttons }).then((v) => window.__answers.push([title, v]));
    ask('Delete “Users”?', [
      { label: 'Delete', value: 'delete', kind: 'danger' },
      { label: 'Cancel', value: 'cancel' },
    ]);
    ask('Discard changes?', [
      { label: 'Keep', value: 'keep' },
      { label: 'Discard', value: 'discard', kind: 'danger' },
    ]);
  });
  const dialog = page.getByRole('alertdialog', { name: 'Discard changes?' });
  await dialog.waitFor();
  checkEqual(await page.locator('.confirm-dialog').count(), 1, 'confirmations shown');
  await page.waitForFunction(() => window.__answers.length === 1);
  checkEqual(
    await page.evaluate(() => window.__answers),
    [['Delete “Users”?', 'cancel']],
    'the replaced one answered',
  );
  // The danger button has the focus; Escape dismisses with the first button's value.
  checkEqual(
    await page.evaluate(() => document.activeElement?.textContent),
    'Discard',
    'focused button',
  );
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.__answers.length === 2);
  checkEqual(
    await page.evaluate(() => window.__answers[1]),
    ['Discard changes?', 'keep'],
    'dismissed',
  );
  checkEqual(await page.locator('.confirm-dialog').count(), 0, 'closed');
});

test('a prompt submits its trimmed-non-empty text and answers null when dismissed', async (t) => {
  const page = await t.openApp();
  const ask = () =>
    page.evaluate(() => {
      window.__answer = undefined;
      window.__qd
        .prompt({
          title: 'Rename',
          label: 'Name',
          value: 'Users',
          okLabel: 'Rename',
        })
        .then((v) => (window.__answer = v));
    });
  await ask();
  const field = page.getByLabel('Name', { exact: true });
  await field.waitFor();
  checkEqual(
    await page.evaluate(() => {
      const f = document.activeElement;
      return [f?.value, f?.selectionStart, f?.selectionEnd];
    }),
    ['Users', 0, 5],
    'focused field with its text selected',
  );
  await field.fill('   ');
  check(await page.getByRole('button', { name: 'Rename' }).isDisabled(), 'OK disabled when blank');
  await field.press('Enter');
  checkEqual(
    await page.locator('.prompt-dialog').count(),
    1,
    'Enter on a blank text keeps it open',
  );
  await field.fill('Accounts');
  await field.press('Enter');
  await page.waitForFunction(() => window.__answer !== undefined);
  checkEqual(await page.evaluate(() => window.__answer), 'Accounts', 'answer');

  await ask();
  await page.getByRole('dialog', { name: 'Rename' }).waitFor();
  // A press on the overlay outside the box dismisses.
  await page.mouse.click(5, 5);
  await page.waitForFunction(() => window.__answer !== undefined);
  checkEqual(await page.evaluate(() => window.__answer), null, 'dismissed answer');
});

test('a context menu at the bottom-right corner opens up and left, inside 8 px', async (t) => {
  const page = await t.newPage({ viewport: { width: 1000, height: 700 } });
  await t.openApp(page);
  await page.evaluate(() => {
    window.__chosen = [];
    const item = (label, extra = {}) => ({
      label,
      onSelect: () => window.__chosen.push(label),
      ...extra,
    });
    window.__qd.openMenu({ clientX: 998, clientY: 698 }, [
      { kind: 'heading', label: 'Request' },
      item('Rename', { shortcut: 'F2' }),
      item('Locked', { disabled: true }),
      { kind: 'separator' },
      item('Delete', { danger: true }),
    ]);
  });
  const menu = page.getByRole('menu');
  await page.waitForFunction(() => {
    const el = document.querySelector('.context-menu');
    return el && getComputedStyle(el).visibility === 'visible' && document.activeElement === el;
  });
  const box = await menu.boundingBox();
  check(box.x + box.width <= 1000 - 8 + 0.5, `right edge ${box.x + box.width} is inside 8 px`);
  check(box.y + box.height <= 698 + 0.5, `bottom ${box.y + box.height} is above the pointer`);
  check(box.y >= 8 && box.x >= 8, `top-left (${box.x}, ${box.y}) is inside 8 px`);
  check(box.x + box.width < 998 + 0.5, 'opens to the left of the pointer');

  // ArrowUp with nothing highlighted goes to the last action; disabled ones are skipped.
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('ArrowUp');
  checkEqual(
    await page.$eval('.menu-item.active', (el) => el.textContent),
    'RenameF2',
    'highlighted',
  );
  await page.keyboard.press('ArrowUp');
  checkEqual(await page.$eval('.menu-item.active', (el) => el.textContent), 'Delete', 'wrapped');
  await page.keyboard.press('Enter');
  await menu.waitFor({ state: 'detached' });
  checkEqual(await page.evaluate(() => window.__chosen), ['Delete'], 'ran after closing');

  // One at a time; a press outside closes without running anything.
  await page.evaluate(() => {
    const items = [{ label: 'First' }];
    window.__qd.openMenu({ left: 100, bottom: 100 }, items);
    window.__qd.openMenu({ left: 200, bottom: 200 }, [{ label: 'Second' }]);
  });
  await page.waitForFunction(
    () => getComputedStyle(document.querySelector('.context-menu')).visibility === 'visible',
  );
  checkEqual(await page.locator('.context-menu').count(), 1, 'menus open');
  const second = await menu.boundingBox();
  checkEqual([second.x, second.y], [200, 204], 'under the element, 4 px below');
  await page.mouse.click(600, 100);
  await menu.waitFor({ state: 'detached' });
});
