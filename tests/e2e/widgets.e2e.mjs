// Journeys through the editing widgets on their test page (ui/widgets.html, preview adapter):
// completion, tooltips, the one-line field, the tables, bulk edit, the body and auth rules.
import { launchBrowser } from './browser.mjs';
import { check, checkEqual, test } from './harness.mjs';
import { buildWidgetsPage, serveDir } from './widgetsPage.mjs';

const WAIT = { timeout: 15_000 };

/**
 * Runs `fn(open)` with one browser; `open(query)` gives a page of the test page with that query.
 * The browser and the server end whatever happens, and no page may have reported an error.
 */
async function withWidgets(fn) {
  const dir = await buildWidgetsPage();
  const server = await serveDir(dir);
  const browser = await launchBrowser();
  const errors = [];
  try {
    const context = await browser.newContext({ viewport: { width: 1100, height: 900 } });
    const open = async (query) => {
      const page = await context.newPage();
      page.on('pageerror', (e) => errors.push(e.message));
      page.on('console', (m) => {
        // The test page has no icon; that request's 404 is no fault of the widgets.
        if (m.type() === 'error' && !m.text().includes('404')) errors.push(m.text());
      });
      await page.goto(`${server.url}/widgets.html?${query}`);
      await page.waitForSelector('.demo', WAIT);
      return page;
    };
    await fn(open);
    checkEqual(errors, [], 'page errors');
  } finally {
    await browser.close();
    await server.close();
  }
}

const demo = (page, name) => page.evaluate((n) => window.__demo[n], name);

async function waitForDemo(page, name, predicate, what) {
  try {
    await page.waitForFunction(
      ([n, src]) => new Function('v', `return (${src})(v)`)(window.__demo[n]),
      [name, predicate.toString()],
      WAIT,
    );
  } catch {
    throw new Error(`${what}: ${name} is ${JSON.stringify(await demo(page, name))}`);
  }
}

/**
 * Accepts the highlighted completion with a click: a key pressed within the editor's short
 * guard time after the list changes is deliberately not taken as accepting it.
 */
async function acceptCompletion(page) {
  await page.click('.cm-tooltip-autocomplete li[aria-selected]');
}

/** Replaces the whole text of a one-line field or editor by typing. */
async function retype(page, content, text) {
  await content.click();
  await page.keyboard.press('Control+A');
  await page.keyboard.press('Backspace');
  if (text) await page.keyboard.type(text);
}

test(
  'widgets: completing "{{ba" before "}}" gives "{{baseUrl}}" in the URL field and the code editor',
  () =>
    withWidgets(async (open) => {
      const page = await open('only=url');
      const url = page.locator('[data-demo=url] .cm-content');
      await retype(page, url, '');
      // The field already holds the closing braces; the caret sits between them.
      await page.keyboard.type('{{}}');
      await page.keyboard.press('Escape');
      for (let i = 0; i < 2; i++) await page.keyboard.press('ArrowLeft');
      await page.keyboard.type('ba');
      await page.waitForSelector('.cm-tooltip-autocomplete li[aria-selected]', WAIT);
      const first = await page.textContent(
        '.cm-tooltip-autocomplete li[aria-selected] .cm-completionLabel',
      );
      checkEqual(first, 'baseUrl', 'first option');
      await acceptCompletion(page);
      await waitForDemo(page, 'url', (v) => v === '{{baseUrl}}', 'completed URL');
      // The caret ends after the closing braces.
      await page.keyboard.type('/x');
      await waitForDemo(page, 'url', (v) => v === '{{baseUrl}}/x', 'typed after completion');

      // Without braces after the caret, accepting adds them; the detail names the source.
      await retype(page, url, '{{user');
      await page.waitForSelector('.cm-tooltip-autocomplete li[aria-selected]', WAIT);
      const detail = await page.textContent(
        '.cm-tooltip-autocomplete li[aria-selected] .cm-completionDetail',
      );
      checkEqual(detail, 'collection · Shop API', 'detail of userId');
      await acceptCompletion(page);
      await waitForDemo(page, 'url', (v) => v === '{{userId}}', 'completion with braces added');

      // Environment variables come before collection ones, dynamic ones last.
      await retype(page, url, '{{');
      await page.waitForSelector('.cm-tooltip-autocomplete li', WAIT);
      const labels = await page.$$eval('.cm-tooltip-autocomplete li .cm-completionLabel', (els) =>
        els.map((e) => e.textContent),
      );
      checkEqual(
        labels.slice(0, 4),
        ['baseUrl', 'emptyOne', 'longSecret', 'token'],
        'environment first',
      );
      check(
        labels.indexOf('userId') > labels.indexOf('token'),
        `collection after environment: ${labels}`,
      );
      check(
        labels.indexOf('host') > labels.indexOf('userId'),
        `globals after collection: ${labels}`,
      );
      check(labels[labels.length - 1].startsWith('$'), `dynamic last: ${labels}`);
      check(labels.length <= 60, 'at most 60 options');

      {
        const page = await open('only=code');
        const code = page.locator('[data-demo=code] .cm-content');
        await retype(page, code, '');
        // Auto-closing makes "{{" into "{{}}" with the caret inside.
        await page.keyboard.type('{{ba');
        await page.waitForSelector('.cm-tooltip-autocomplete li[aria-selected]', WAIT);
        await acceptCompletion(page);
        await waitForDemo(page, 'code', (v) => v === '{{baseUrl}}', 'completed body');
      }
    }),
  { serve: false },
);

test(
  'widgets: tooltips show 6 and 24 bullets for secrets, the preview, and "Define…" for a missing name',
  () =>
    withWidgets(async (open) => {
      const page = await open('only=url');
      const url = page.locator('[data-demo=url] .cm-content');
      await retype(
        page,
        url,
        '{{token}} {{longSecret}} {{nope}} {{userId}} {{emptyOne}} {{$guid}}',
      );
      await page.keyboard.press('Escape');
      const expectations = [
        ['token', '.qd-var-tip-value.is-secret', '•'.repeat(6)],
        ['longSecret', '.qd-var-tip-value.is-secret', '•'.repeat(24)],
        [
          'nope',
          '.qd-var-tip-note',
          'Not defined in the active environment, the collection or globals.',
        ],
        ['userId', '.qd-var-tip-value', '42'],
        ['emptyOne', '.qd-var-tip-value.is-empty', '(empty)'],
        ['$guid', '.qd-var-tip-note', 'A random v4 UUID. A new value is generated on every send.'],
      ];
      const marks = page.locator('[data-demo=url] .cm-var');
      checkEqual(await marks.count(), 6, 'marked references');
      checkEqual(
        await marks.evaluateAll((els) => els.map((e) => e.className.replace('cm-var ', ''))),
        ['cm-var-ok', 'cm-var-ok', 'cm-var-missing', 'cm-var-ok', 'cm-var-ok', 'cm-var-dynamic'],
        'mark classes',
      );
      for (let i = 0; i < expectations.length; i++) {
        const [name, selector, text] = expectations[i];
        await page.mouse.move(0, 0);
        await page.waitForSelector('.qd-var-tip', {
          state: 'detached',
          ...WAIT,
        });
        await marks.nth(i).hover();
        await page.waitForSelector(`.qd-var-tip ${selector}`, WAIT);
        checkEqual(await page.textContent('.qd-var-tip-name'), name, 'tooltip name');
        checkEqual(await page.textContent(`.qd-var-tip ${selector}`), text, `tooltip of ${name}`);
      }
      const badge = await page.textContent('.qd-var-tip-badge');
      checkEqual(badge, 'Dynamic', 'dynamic badge');

      await page.mouse.move(0, 0);
      await page.waitForSelector('.qd-var-tip', { state: 'detached', ...WAIT });
      await marks.nth(2).hover();
      await page.click('.qd-var-tip-define', WAIT);
      await page.waitForFunction(
        () => document.querySelector('[data-defined]').textContent === 'nope',
        null,
        WAIT,
      );
      await marks.nth(0).hover();
      await page.waitForSelector('.qd-var-tip-badge', WAIT);
      checkEqual(await page.textContent('.qd-var-tip-badge'), 'Environment · Development', 'badge');
    }),
  { serve: false },
);

test(
  'widgets: the URL field keeps one line: a three-line paste, Enter, and the paste callback',
  () =>
    withWidgets(async (open) => {
      const page = await open('only=url');
      const url = page.locator('[data-demo=url] .cm-content');
      await retype(page, url, '');
      await url.evaluate((el) => {
        const data = new DataTransfer();
        data.setData('text/plain', 'one\ntwo\r\nthree');
        el.dispatchEvent(
          new ClipboardEvent('paste', {
            clipboardData: data,
            bubbles: true,
            cancelable: true,
          }),
        );
      });
      await waitForDemo(page, 'url', (v) => v === 'one two three', 'pasted text');
      checkEqual(await page.locator('[data-demo=url] .cm-line').count(), 1, 'lines shown');
      await page.keyboard.press('Enter');
      await waitForDemo(page, 'entered', (v) => v === 1, 'Enter callback');
      checkEqual(await demo(page, 'url'), 'one two three', 'Enter adds no line');
    }),
  { serve: false },
);

test(
  'widgets: typing into an empty table makes exactly one row and a new ghost row',
  () =>
    withWidgets(async (open) => {
      const page = await open('only=headers');
      const rows = page.locator('[data-demo=headers] .qd-grid-row');
      checkEqual(await rows.count(), 1, 'ghost row alone');
      await rows.nth(0).locator('.qd-cell-key .cm-content').click();
      await page.keyboard.type('X-Trace-Id');
      await page.keyboard.press('Escape');
      await waitForDemo(
        page,
        'headers',
        (v) => v.length === 1 && v[0].key === 'X-Trace-Id',
        'one row',
      );
      checkEqual(await rows.count(), 2, 'row plus ghost');
      checkEqual(
        await demo(page, 'headers'),
        [{ key: 'X-Trace-Id', value: '', enabled: true }],
        'rows',
      );
      checkEqual(
        await page.locator('[data-demo=headers] .qd-grid-row.is-ghost').count(),
        1,
        'one ghost',
      );
      check(
        (await rows.nth(1).getAttribute('class')).includes('is-ghost'),
        'the ghost row is last',
      );
      // Header names are completed in the key column.
      await rows.nth(1).locator('.qd-cell-key .cm-content').click();
      await page.keyboard.type('Content-T');
      await page.waitForSelector('.cm-tooltip-autocomplete li[aria-selected]', WAIT);
      await acceptCompletion(page);
      await waitForDemo(
        page,
        'headers',
        (v) => v.length === 2 && v[1].key === 'Content-Type',
        'completed header',
      );
      // Unchecking dims the row; deleting removes it.
      await rows.nth(0).locator('input[type=checkbox]').uncheck();
      await waitForDemo(page, 'headers', (v) => v[0].enabled === false, 'disabled row');
      check((await rows.nth(0).getAttribute('class')).includes('is-disabled'), 'dimmed');
      await rows.nth(0).hover();
      await rows.nth(0).getByRole('button', { name: 'Delete' }).click();
      await waitForDemo(
        page,
        'headers',
        (v) => v.length === 1 && v[0].key === 'Content-Type',
        'deleted',
      );
    }),
  { serve: false },
);

test(
  'widgets: bulk text gives enabled and disabled rows and keeps descriptions through a round trip',
  () =>
    withWidgets(async (open) => {
      const page = await open('only=headers');
      const section = page.locator('[data-demo=headers]');
      const rows = section.locator('.qd-grid-row');
      await rows.nth(0).locator('.qd-cell-key .cm-content').click();
      await page.keyboard.type('a');
      await page.keyboard.press('Escape');
      await rows.nth(0).locator('.qd-cell-description input').fill('first');
      await waitForDemo(
        page,
        'headers',
        (v) => v.length === 1 && v[0].description === 'first',
        'described row',
      );

      await section.getByRole('button', { name: 'Bulk edit' }).click();
      const area = section.locator('textarea.qd-bulk');
      checkEqual(await area.inputValue(), 'a:', 'bulk text of the rows');
      await area.fill('a:1\n//b:2\n\n');
      await section.getByRole('button', { name: 'Key-value edit' }).click();
      const expected = [
        { key: 'a', value: '1', enabled: true, description: 'first' },
        { key: 'b', value: '2', enabled: false },
      ];
      checkEqual(await demo(page, 'headers'), expected, 'rows from bulk text');
      checkEqual(await rows.count(), 3, 'two rows and the ghost');
      checkEqual(
        await rows.nth(0).locator('.qd-cell-description input').inputValue(),
        'first',
        'description shown',
      );
      check((await rows.nth(1).getAttribute('class')).includes('is-disabled'), 'b is disabled');

      await section.getByRole('button', { name: 'Bulk edit' }).click();
      checkEqual(await area.inputValue(), 'a:1\n//b:2', 'bulk text again');
      await section.getByRole('button', { name: 'Key-value edit' }).click();
      checkEqual(await demo(page, 'headers'), expected, 'rows after the round trip');
    }),
  { serve: false },
);

test(
  'widgets: secret rows are masked with a reveal button; path variables have fixed keys',
  () =>
    withWidgets(async (open) => {
      const page = await open('only=variables');
      const rows = page.locator('[data-demo=variables] .qd-grid-row');
      const secretRow = rows.nth(1);
      checkEqual(
        await secretRow.locator('.cm-secret-bullet').count(),
        's3cr3t-value'.length,
        'discs',
      );
      await secretRow.getByRole('button', { name: 'Show' }).click();
      checkEqual(await secretRow.locator('.cm-secret-bullet').count(), 0, 'revealed');
      checkEqual(
        await secretRow.locator('.qd-cell-value .cm-line').textContent(),
        's3cr3t-value',
        'value',
      );
      await secretRow.getByRole('button', { name: 'Hide' }).click();
      checkEqual(await secretRow.locator('.cm-secret-bullet').count(), 12, 'hidden again');
      // Masked text stays editable.
      await secretRow.locator('.qd-cell-value .cm-content').click();
      await page.keyboard.press('End');
      await page.keyboard.type('!');
      await waitForDemo(page, 'variables', (v) => v[1].value === 's3cr3t-value!', 'edited secret');
      // The switch on the first row marks it secret.
      await rows.nth(0).getByRole('button', { name: 'Mark as secret' }).click();
      await waitForDemo(page, 'variables', (v) => v[0].secret === true, 'marked secret');
      checkEqual(
        await rows
          .nth(0)
          .getByRole('button', {
            name: 'Secret: the value is hidden on screen',
          })
          .count(),
        1,
        'switch tooltip when on',
      );

      {
        const page = await open('only=path');
        const section = page.locator('[data-demo=path]');
        checkEqual(await section.locator('.qd-grid-row').count(), 1, 'no ghost row');
        checkEqual(await section.locator('.qd-fixed-key').textContent(), 'id', 'fixed key');
        checkEqual(await section.getByRole('button', { name: 'Delete' }).count(), 0, 'no delete');
        checkEqual(
          await section.getByRole('button', { name: 'Bulk edit' }).count(),
          0,
          'no bulk edit',
        );
      }
    }),
  { serve: false },
);

test(
  'widgets: Basic after Bearer keeps the token; the inherit note opens its source; unsupported shows the original',
  () =>
    withWidgets(async (open) => {
      const page = await open('only=auth');
      const section = page.locator('[data-demo=auth]');
      const chooseType = async (label) => {
        await section.locator('.qd-auth-type').click();
        await page.locator('.context-menu').getByRole('menuitemcheckbox', { name: label }).click();
      };
      await chooseType('Basic auth');
      await waitForDemo(
        page,
        'auth',
        (v) => v.type === 'basic' && v.bearerToken === '{{token}}-x',
        'basic keeps token',
      );
      await section.getByLabel('Username').click();
      await page.keyboard.type('ann');
      await chooseType('Bearer token');
      await waitForDemo(
        page,
        'auth',
        (v) => v.type === 'bearer' && v.basicUsername === 'ann',
        'bearer again',
      );
      checkEqual(
        await section.locator('.qd-auth-control .cm-line').first().textContent(),
        '{{token}}-x',
        'token shown',
      );
      await section.locator('.qd-auth-type').click();
      const offered = await page.locator('.context-menu .menu-label').allTextContents();
      checkEqual(
        offered,
        ['No auth', 'Bearer token', 'Basic auth', 'API key'],
        'types without inherit',
      );
      checkEqual(
        await page.locator('.context-menu [aria-checked=true] .menu-label').allTextContents(),
        ['Bearer token'],
        'current type checked',
      );
      await page.keyboard.press('Escape');

      {
        const page = await open('only=inherit');
        const section = page.locator('[data-demo=inherit]');
        checkEqual(
          await section.locator('.qd-note').textContent(),
          'Uses Bearer token from folder “Admin”. Open',
          'inherit note',
        );
        await section.getByRole('button', { name: 'Open' }).click();
        await page.waitForFunction(
          () => document.querySelector('[data-opened]').textContent === 'f1',
          null,
          WAIT,
        );
      }
      {
        const page = await open('only=unsupported');
        const section = page.locator('[data-demo=unsupported]');
        check(
          (await section.locator('.qd-note').textContent()).startsWith(
            'OAuth 2.0 is not supported yet.',
          ),
          'unsupported warning',
        );
        check(
          (await section.locator('.qd-auth-raw .cm-content').textContent()).includes(
            'client_credentials',
          ),
          'original shown',
        );
        checkEqual(await section.locator('.qd-auth-raw .cm-gutters').count(), 0, 'no gutters');
        await section.locator('.qd-auth-type').click();
        await page
          .locator('.context-menu')
          .getByRole('menuitemcheckbox', { name: 'No auth' })
          .click();
        await waitForDemo(
          page,
          'unsupported',
          (v) => v.type === 'none' && !('postmanRaw' in v) && !('postmanType' in v),
          'dropped',
        );
      }
    }),
  { serve: false },
);

test(
  'widgets: Form data on GET turns on sending the body, but not when it was explicitly off',
  () =>
    withWidgets(async (open) => {
      const page = await open('only=body');
      const section = page.locator('[data-demo=body]');
      await section.getByLabel('Form data').check();
      await waitForDemo(
        page,
        'request',
        (v) => v.body.mode === 'formdata' && v.settings.disableBodyPruning === true,
        'pruning turned off',
      );
      checkEqual(await section.locator('.qd-note.is-warning').count(), 0, 'no warning');

      await section.locator('[data-pruning=off]').click();
      await section.getByLabel('None').check();
      await section.getByLabel('Body::Raw'.slice(6)).check();
      await waitForDemo(
        page,
        'request',
        (v) => v.body.mode === 'raw' && v.settings.disableBodyPruning === false,
        'explicit off kept',
      );
      const warning = section.locator('.qd-note.is-warning');
      checkEqual(
        await warning.locator('span').textContent(),
        'A body is not sent with GET unless you allow it for this request.',
        'warning',
      );
      await warning.getByRole('button', { name: 'Send body with GET' }).click();
      await waitForDemo(page, 'request', (v) => v.settings.disableBodyPruning === true, 'allowed');
      checkEqual(await warning.count(), 0, 'warning gone');

      // Beautify: an error notification for text that is not JSON, re-indenting for JSON.
      const editor = section.locator('.qd-code .cm-content');
      await retype(page, editor, '');
      await page.keyboard.insertText('{"a":[1,{}],"b":"{{token}}"');
      await section.getByRole('button', { name: 'Beautify' }).click();
      await page.waitForSelector('.toast.error .toast-text', WAIT);
      checkEqual(
        await page.textContent('.toast.error .toast-text'),
        'The body is not valid JSON',
        'toast',
      );
      await page.keyboard.insertText('}');
      await section.getByRole('button', { name: 'Beautify' }).click();
      await waitForDemo(
        page,
        'request',
        (v) => v.body.raw === '{\n  "a": [\n    1,\n    {}\n  ],\n  "b": "{{token}}"\n}',
        'beautified',
      );
      checkEqual(
        await section.locator('.qd-code .cm-line').count(),
        7,
        'editor shows the new text',
      );
    }),
  { serve: false },
);

test(
  'widgets: form-data files come from the open dialog as chips; the binary body takes one file',
  () =>
    withWidgets(async (open) => {
      const page = await open('only=body');
      const section = page.locator('[data-demo=body]');
      await section.locator('[data-method=POST]').click();
      await section.getByLabel('Form data').check();
      const rows = section.locator('.qd-grid-row');
      await rows.nth(0).locator('.qd-cell-key .cm-content').click();
      await page.keyboard.type('upload');
      await rows.nth(0).locator('.qd-kind-button').click();
      await page.locator('.context-menu').getByRole('menuitemcheckbox', { name: 'File' }).click();
      await waitForDemo(page, 'request', (v) => v.body.formdata[0]?.kind === 'file', 'file row');
      await page.evaluate(
        () => (window.__qdPick = [['/tmp/pics/a.png', '/tmp/b.txt'], ['/tmp/c.bin']]),
      );
      await rows.nth(0).getByRole('button', { name: 'Choose files' }).click();
      await waitForDemo(page, 'request', (v) => v.body.formdata[0].files.length === 2, 'two files');
      await rows.nth(0).getByRole('button', { name: 'Add' }).click();
      await waitForDemo(
        page,
        'request',
        (v) => v.body.formdata[0].files.length === 3,
        'three files',
      );
      checkEqual(
        await rows.nth(0).locator('.qd-chip-text').allTextContents(),
        ['a.png', 'b.txt', 'c.bin'],
        'chips',
      );
      checkEqual(
        await rows.nth(0).locator('.qd-chip').first().getAttribute('title'),
        '/tmp/pics/a.png',
        'full path',
      );
      await rows.nth(0).getByRole('button', { name: 'Remove file' }).nth(1).click();
      await waitForDemo(
        page,
        'request',
        (v) => JSON.stringify(v.body.formdata[0].files) === '["/tmp/pics/a.png","/tmp/c.bin"]',
        'removed',
      );
      checkEqual(await rows.count(), 2, 'row and ghost');

      await section.getByLabel('Binary file').check();
      await page.evaluate(() => (window.__qdPick = [['/data/payload.bin']]));
      await section.getByRole('button', { name: 'Choose a file' }).click();
      await waitForDemo(page, 'request', (v) => v.body.file === '/data/payload.bin', 'binary file');
      await section.getByRole('button', { name: 'Choose another file' }).waitFor(WAIT);
      await section.getByRole('button', { name: 'Remove file' }).click();
      await waitForDemo(page, 'request', (v) => v.body.file === null, 'file removed');
    }),
  { serve: false },
);

test(
  'widgets: a new value from outside is not reported back and keeps the caret; Russian search panel',
  () =>
    withWidgets(async (open) => {
      const page = await open('only=code&lang=ru');
      const code = page.locator('[data-demo=code] .cm-content');
      await code.click();
      await page.keyboard.press('Control+Home');
      await page.keyboard.press('ArrowDown');
      await page.keyboard.type('X');
      await waitForDemo(page, 'codeEdits', (v) => v === 1, 'one edit');
      // Clicked from script so the editor keeps the focus, as when a value changes while typing.
      await page.$eval('[data-replace-code]', (b) => b.click());
      await page.waitForFunction(
        () =>
          document.querySelector('[data-demo=code] .cm-content').textContent.includes('"outer"'),
        null,
        WAIT,
      );
      checkEqual(await demo(page, 'codeEdits'), 1, 'no echo of the new value');
      // The change was further down, so the caret is still right after the typed X.
      await page.keyboard.type('Y');
      await waitForDemo(
        page,
        'code',
        (v) => v.includes('XY') && v.includes('"outer"'),
        'caret kept',
      );
      await code.click({ position: { x: 5, y: 5 } });
      await page.keyboard.press('Control+f');
      await page.waitForSelector('.cm-search input[name=search]', WAIT);
      checkEqual(
        await page.getAttribute('.cm-search input[name=search]', 'placeholder'),
        'Найти',
        'find',
      );
      checkEqual(
        await page.getAttribute('.cm-search input[name=replace]', 'placeholder'),
        'Заменить',
        'replace',
      );
      const buttons = await page.locator('.cm-search button').allTextContents();
      check(
        buttons.includes('следующее') && buttons.includes('заменить все'),
        `buttons: ${buttons}`,
      );
      checkEqual(
        await page.getAttribute('[data-demo=code] .cm-content', 'spellcheck'),
        'false',
        'no spellcheck',
      );
    }),
  { serve: false },
);

test(
  'widgets: edits of a large body are all reported, also when typing ends with a blur or ⌘↵',
  () =>
    withWidgets(async (open) => {
      const page = await open('only=code');
      await page.goto(
        page.url().replace(/widgets\.html.*/, 'bench.html?mode=ours&bytes=400000&refs=200'),
      );
      await page.waitForSelector('.cm-content .cm-line', WAIT);
      const initial = await page.evaluate(() => window.__benchLength());
      check(initial >= 400000, `large body: ${initial}`);
      await page.locator('.cm-line').nth(3).click();
      await page.keyboard.press('End');
      await page.keyboard.type('abc');
      await page.keyboard.press('Control+Enter');
      await page.waitForFunction((n) => window.__benchLength() === n + 3, initial, WAIT);
      await page.keyboard.type('de');
      await page.mouse.click(5, 5);
      await page.evaluate(() => document.activeElement.blur());
      await page.waitForFunction((n) => window.__benchLength() === n + 5, initial, WAIT);
      const text = await page.locator('.cm-line').nth(3).textContent();
      check(text.endsWith('abcde'), `typed text in place: ${text.slice(-20)}`);
    }),
  { serve: false },
);

test(
  'widgets: typed text lands at the caret, over a selection, at every cursor and through auto-closing',
  () =>
    withWidgets(async (open) => {
      const page = await open('only=code');
      const code = page.locator('[data-demo=code] .cm-content');
      const cases = [
        {
          name: 'at the caret',
          start: 'abc',
          keys: ['Home', 'ArrowRight'],
          typed: 'X',
          want: 'aXbc',
        },
        {
          name: 'over a selection',
          start: 'abc def',
          keys: ['Shift+ArrowLeft', 'Shift+ArrowLeft', 'Shift+ArrowLeft'],
          typed: 'XYZ',
          want: 'abc XYZ',
        },
        {
          name: 'at every cursor',
          start: 'aa bb aa',
          keys: ['Home', 'Control+d', 'Control+d'],
          typed: 'Z',
          want: 'Z bb Z',
        },
        // "[" is closed at once, "]" typed before the closing one steps over it.
        { name: 'auto-closing', start: '', keys: [], typed: '[1]', want: '[1]' },
        { name: 'auto-closing quotes', start: 'x ', keys: [], typed: '"a', want: 'x "a"' },
      ];
      for (const c of cases) {
        await retype(page, code, c.start);
        for (const key of c.keys) await page.keyboard.press(key);
        await page.keyboard.type(c.typed);
        await waitForDemo(
          page,
          'code',
          new Function('v', `return v === ${JSON.stringify(c.want)}`),
          c.name,
        );
        const shown = (await code.locator('.cm-line').allTextContents()).join('\n');
        checkEqual(shown, c.want, `${c.name}: shown text`);
      }
    }),
  { serve: false },
);

test(
  'widgets: the typing warm-up reports no edit, leaves no editor behind, and the first key lands',
  () =>
    withWidgets(async (open) => {
      const page = await open('only=code');
      await waitForDemo(page, 'warmedUp', (v) => v === true, 'warm-up');
      checkEqual(await demo(page, 'codeEdits'), 0, 'edits reported by the warm-up');
      const editors = await page.evaluate(() => ({
        all: document.querySelectorAll('.cm-editor').length,
        shown: document.querySelectorAll('.demo .cm-editor').length,
        hidden: document.querySelectorAll('body > [aria-hidden=true]').length,
      }));
      check(editors.shown > 0, 'the code editor is shown');
      checkEqual(editors.all, editors.shown, 'editors outside the page');
      checkEqual(editors.hidden, 0, 'hidden boxes left behind');
      const before = await demo(page, 'code');
      await page.locator('[data-demo=code] .cm-content').click();
      await page.keyboard.press('Control+End');
      await page.keyboard.type('Q');
      await waitForDemo(
        page,
        'code',
        new Function('v', `return v === ${JSON.stringify(before + 'Q')}`),
        'first typed key',
      );
      checkEqual(await demo(page, 'codeEdits'), 1, 'edits reported after one key');
    }),
  { serve: false },
);
