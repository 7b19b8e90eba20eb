// The export the whole user journeys import, on the serve face and on the desktop: a collection
// whose requests go to {{baseUrl}} and an environment "Local" that names the loopback server.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

/** A Postman export of one collection and one environment, in a folder of their own. */
export function writeExport(dir, baseUrl) {
  writeFileSync(
    join(dir, 'people.postman_collection.json'),
    JSON.stringify({
      info: {
        _postman_id: 'people-1',
        name: 'People',
        schema: 'https://schema.getpostman.com/json/collection/v2.1.0/collection.json',
      },
      item: [
        {
          name: 'Find person',
          request: { method: 'GET', url: '{{baseUrl}}/echo/people?q={{term}}' },
        },
        {
          name: 'Admin',
          item: [
            {
              name: 'Drop person',
              request: { method: 'DELETE', url: '{{baseUrl}}/echo/people/1' },
            },
          ],
        },
      ],
      variable: [{ key: 'term', value: 'ada' }],
    }),
  );
  writeFileSync(
    join(dir, 'local.postman_environment.json'),
    JSON.stringify({
      name: 'Local',
      values: [{ key: 'baseUrl', value: baseUrl, enabled: true }],
      _postman_variable_scope: 'environment',
    }),
  );
}
